// Texts of the photo list that depend only on numbers and dates.
import { MAX_CAPTION } from './limits.js';

/**
 * Badge of the photo at 1-based position n: "01" … "99", then "100" … "500".
 * @param {number} n
 */
export function badgeText(n) {
  return String(n).padStart(2, '0');
}

/**
 * The page estimate next to "PDF-Ausgabe".
 * @param {number} count photos in the list
 * @param {number} perPage 2 or 4
 */
export function pageEstimate(count, perPage) {
  const pages = Math.ceil(count / perPage);
  if (pages === 0) return 'A4';
  return `A4 · ${pages} ${pages === 1 ? 'Seite' : 'Seiten'}`;
}

/**
 * "2026-12-14" shows as "14.12.2026".
 * @param {string} date
 */
export function displayDate(date) {
  return date.split('-').reverse().join('.');
}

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
