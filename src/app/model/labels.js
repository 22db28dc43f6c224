// Texts of the photo list and the report that depend only on numbers and dates.
import { clean } from './text-rules.js';
import { MAX_CAPTION } from './limits.js';

/**
 * Badge of the photo at 1-based position n: "01" … "99", then "100" … "500".
 * @param {number} n
 */
export function badgeText(n) {
  return String(n).padStart(2, '0');
}

/**
 * The page estimate next to "PDF-Ausgabe": the paper, and the report's pages once there are any.
 * @param {number} pages
 */
export function pageEstimate(pages) {
  if (pages === 0) return 'A4';
  return `A4 · ${pages} ${pages === 1 ? 'Seite' : 'Seiten'}`;
}

/**
 * A date "YYYY-MM-DD…" as "DD.MM.YYYY" ("2026-12-14" shows as "14.12.2026"), in the window and
 * in the report; any other text cleaned and unchanged.
 * @param {unknown} value
 * @returns {string}
 */
export function displayDate(value) {
  const text = clean(value);
  const m = /^([0-9]{4})-([0-9]{2})-([0-9]{2})/.exec(text);
  return m ? `${m[3]}.${m[2]}.${m[1]}` : text;
}

/** Shown for a photo without a capture date, in the photo list and the photo index. */
export const NO_DATE = 'Kein Datum';

/**
 * Cuts a caption to the limit without splitting a surrogate pair.
 * @param {string} text
 */
export function clampCaption(text) {
  if (text.length <= MAX_CAPTION) return text;
  let cut = text.slice(0, MAX_CAPTION);
  const last = cut.charCodeAt(cut.length - 1);
  if (last >= 0xd800 && last <= 0xdbff) cut = cut.slice(0, -1);
  return cut;
}
