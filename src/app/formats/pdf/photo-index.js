// The photo index ("Fotoverzeichnis"): one table row per photo with its number, caption, capture
// date and time, original file name, in a project with plans the plan it was taken on, and the
// start of the SHA-256 fingerprint of its kept bytes.
// Rows have one fixed height, so the number of index pages is known before any page is written.
import { clean } from './text.js';
import { shorten } from './typography.js';
import { margin, bodyWidth, bodyBottom, ink, blue, muted, line } from './layout.js';
import { displayDate, NO_DATE } from '../../model/index.js';

/** @typedef {import('./layout.js').Sheet} Sheet */

/**
 * One row of the index.
 * @typedef {object} IndexRow
 * @property {string} [caption]
 * @property {string} [date] "YYYY-MM-DD" or empty
 * @property {string} [time] "HH:MM[:SS]" or empty
 * @property {string} [name] the original file name, empty when unknown
 * @property {string} [plan] the name of the plan the photo has its position on, empty when none
 * @property {string} fingerprint the SHA-256 of the kept bytes, 64 lowercase hexadecimal digits
 */

export const INDEX_TITLE = 'Fotoverzeichnis';
export const CHECK_SENTENCE =
  'So prüfen Sie ein Foto: Berechnen Sie mit „sha256sum“ die Prüfsumme seiner mit „Originalfotos exportieren …“ ' +
  'ausgegebenen Bilddatei (oder der unveränderten Originaldatei); sie beginnt mit den 16 Zeichen in der Spalte „SHA-256“.';
/** Hexadecimal digits of the fingerprint shown. */
export const FINGERPRINT_DIGITS = 16;

const SIZE = 8.5;
const LEADING = 10.5;
const ROW = 2 * LEADING + 7;
const SENTENCE_ROOM = 40;

export const columns = Object.freeze([
  { label: 'Nr.', x: margin, width: 22 },
  { label: 'Bildunterschrift', x: margin + 26, width: 182 },
  { label: 'Aufgenommen', x: margin + 212, width: 72 },
  { label: 'Datei', x: margin + 288, width: 152 },
  { label: 'SHA-256', x: margin + 444, width: bodyWidth - 444 },
]);

/** The columns of a project with plans: the plan's column takes its room from caption and file name. */
export const planColumns = Object.freeze([
  columns[0],
  { label: 'Bildunterschrift', x: margin + 26, width: 136 },
  { label: 'Aufgenommen', x: margin + 166, width: 72 },
  { label: 'Datei', x: margin + 242, width: 112 },
  { label: 'Plan', x: margin + 358, width: 82 },
  columns[4],
]);

/** Layout y of the first row, below the title and the column heads. @param {number} top */
const firstRow = (top) => top + 44;

/**
 * Rows per index page below a header that ends at `top`.
 * @param {number} top
 */
export function rowsPerPage(top) {
  return Math.max(1, Math.floor((bodyBottom - firstRow(top)) / ROW));
}

/**
 * Index pages for `count` photos: the last page also has room for the sentence on checking.
 * @param {number} count
 * @param {number} top
 */
export function indexPageCount(count, top) {
  const rows = rowsPerPage(top);
  const reserve = Math.ceil(SENTENCE_ROOM / ROW);
  return Math.max(1, Math.ceil((count + Math.min(reserve, rows)) / rows));
}

/**
 * Lines of a cell, at most two, shortened with "…" as captions are.
 * @param {{ wrap: Sheet['wrap'] }} page what measures the lines
 * @param {unknown} value
 * @param {number} width
 */
export function cell(page, value, width) {
  const lines = page.wrap(value, width, SIZE);
  if (lines.length === 0) return ['\u2013'];
  return lines.length > 2 ? shorten(lines, 2) : lines;
}

/**
 * Draws one index page below the header.
 * @param {Sheet} page
 * @param {number} top layout y where the header ends
 * @param {readonly IndexRow[]} rows the rows of this page
 * @param {number} before rows on earlier index pages
 * @param {boolean} last whether the sentence on checking follows
 * @param {boolean} [withPlans] whether the column "Plan" is shown
 */
export function indexPage(page, top, rows, before, last, withPlans = false) {
  const shown = withPlans ? planColumns : columns;
  const [nr, caption, taken, file] = shown;
  const plan = withPlans ? planColumns[4] : null;
  const print = shown[shown.length - 1];
  page.text(INDEX_TITLE, { x: margin, y: top + 14, size: 15, colour: blue, bold: true });
  for (const column of shown) page.text(column.label, { x: column.x, y: top + 34, size: 8, colour: muted, bold: true });
  page.box({ x: margin, y: top + 39, w: bodyWidth, h: 0.9, colour: line });
  let y = firstRow(top);
  rows.forEach((row, i) => {
    const base = y + SIZE + 2;
    page.text(String(before + i + 1).padStart(2, '0'), { x: nr.x, y: base, size: SIZE, colour: ink, bold: true });
    cell(page, row.caption, caption.width).forEach((t, j) => page.text(t, { x: caption.x, y: base + j * LEADING, size: SIZE, colour: ink }));
    const date = displayDate(row.date);
    page.text(date || NO_DATE, { x: taken.x, y: base, size: SIZE, colour: date ? ink : muted });
    if (date && row.time) page.text(`${row.time} Uhr`, { x: taken.x, y: base + LEADING, size: SIZE, colour: muted });
    cell(page, clean(row.name), file.width).forEach((t, j) => page.text(t, { x: file.x, y: base + j * LEADING, size: SIZE, colour: ink }));
    // A photo on no plan leaves its cell empty.
    if (plan && clean(row.plan)) cell(page, row.plan, plan.width).forEach((t, j) => page.text(t, { x: plan.x, y: base + j * LEADING, size: SIZE, colour: ink }));
    page.mono(row.fingerprint.slice(0, FINGERPRINT_DIGITS), { x: print.x, y: base, size: SIZE, colour: ink });
    y += ROW;
    page.box({ x: margin, y: y - 3, w: bodyWidth, h: 0.5, colour: line });
  });
  if (!last) return;
  y += 12;
  for (const text of page.wrap(CHECK_SENTENCE, bodyWidth, SIZE)) {
    page.text(text, { x: margin, y, size: SIZE, colour: muted });
    y += LEADING + 1;
  }
}
