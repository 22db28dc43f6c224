// The cover page ("Deckblatt"): the title block of the photo pages at a larger size, the logo,
// the project data, the number of photos, the span of their capture dates and when the report
// was made.
import { clean } from './text.js';
import { A4, margin, bodyWidth, ink, blue, muted, amber, line } from './layout.js';
import { displayDate } from '../../model/index.js';

/** @typedef {import('./layout.js').Sheet} Sheet */
/** @typedef {import('./layout.js').HeaderFields} HeaderFields */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */

export const coverLogoCell = Object.freeze({ x: A4.width - margin - 180, y: 48, w: 180, h: 72 });

export const coverRows = Object.freeze([
  { label: 'PROJEKT / OBJEKT', key: 'project' },
  { label: 'ORT', key: 'location' },
  { label: 'BEARBEITER', key: 'author' },
  { label: 'DATUM', key: 'date' },
]);

/** "YYYY-MM-DD" as day, month and year without leading zeros. @param {string} date */
function parts(date) {
  const [y, m, d] = date.split('-');
  return { d: String(Number(d)), m: String(Number(m)), y };
}

/**
 * The span of the capture dates, as "Aufnahmen vom 3.–14.12.2026"; photos without a date are
 * counted behind it.
 * @param {readonly string[]} dates "YYYY-MM-DD" or empty, one per photo
 * @returns {string}
 */
export function captureSpan(dates) {
  const known = dates.filter((d) => /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/.test(d)).sort();
  const missing = dates.length - known.length;
  if (known.length === 0) return dates.length === 1 ? 'Ohne Aufnahmedatum' : 'Alle Fotos ohne Aufnahmedatum';
  const a = parts(known[0]);
  const b = parts(known[known.length - 1]);
  let span;
  if (known[0] === known[known.length - 1]) span = `${a.d}.${a.m}.${a.y}`;
  else if (a.y === b.y && a.m === b.m) span = `${a.d}.\u2013${b.d}.${b.m}.${b.y}`;
  else if (a.y === b.y) span = `${a.d}.${a.m}.\u2013${b.d}.${b.m}.${b.y}`;
  else span = `${a.d}.${a.m}.${a.y}\u2013${b.d}.${b.m}.${b.y}`;
  const text = `${dates.length === 1 ? 'Aufnahme' : 'Aufnahmen'} vom ${span}`;
  if (missing === 0) return text;
  return `${text} (${missing} ${missing === 1 ? 'Foto' : 'Fotos'} ohne Aufnahmedatum)`;
}

/**
 * The moment a report was made, in local time: "19.12.2026, 04:12 Uhr".
 * @param {Date} when
 */
export function createdText(when) {
  const two = (/** @type {number} */ n) => String(n).padStart(2, '0');
  const year = String(when.getFullYear()).padStart(4, '0');
  return `${two(when.getDate())}.${two(when.getMonth() + 1)}.${year}, ${two(when.getHours())}:${two(when.getMinutes())} Uhr`;
}

/**
 * Draws the cover page; the footer is the caller's.
 * @param {Sheet} page
 * @param {HeaderFields} project
 * @param {ImageRecord | null | undefined} logo
 * @param {readonly string[]} dates the photos' capture dates
 * @param {Date} created
 */
export function coverPage(page, project, logo, dates, created) {
  const name = clean(project.project);
  page.box({ x: margin, y: 60, w: 24, h: 5, colour: amber });
  page.text(name ? 'MERKALOBILDER' : 'DOKUMENTATION', { x: margin + 34, y: 66, size: 13, colour: blue, bold: true });
  if (logo) page.picture(logo, { ...coverLogoCell, logo: true });

  const title = name || 'Merkalobilder';
  let size = 34;
  let lines = page.wrap(title, bodyWidth, size, { bold: true });
  while (lines.length > 3 && size > 22) {
    size -= 1;
    lines = page.wrap(title, bodyWidth, size, { bold: true });
  }
  let y = 190;
  for (const text of lines) {
    page.text(text, { x: margin, y: y + 0.85 * size, size, colour: ink, bold: true });
    y += 1.15 * size;
  }
  y += 28;
  page.box({ x: margin, y, w: bodyWidth, h: 0.9, colour: line });
  y += 34;

  for (const row of coverRows) {
    const raw = row.key === 'date' ? displayDate(project.date) : clean(project[/** @type {keyof HeaderFields} */ (row.key)]);
    page.text(row.label, { x: margin, y, size: 9, colour: muted, bold: true });
    const values = page.wrap(raw || '\u2013', bodyWidth - 140, 13);
    values.forEach((text, i) => page.text(text, { x: margin + 140, y: y + 1 + 17 * i, size: 13, colour: ink }));
    y += 17 * Math.max(1, values.length) + 14;
  }
  y += 10;
  page.box({ x: margin, y, w: bodyWidth, h: 0.9, colour: line });
  y += 34;

  const count = dates.length;
  const summary = [
    `${count} ${count === 1 ? 'Foto' : 'Fotos'}`,
    captureSpan(dates),
    `Bericht erstellt am ${createdText(created)}`,
  ];
  for (const text of summary) {
    for (const part of page.wrap(text, bodyWidth, 13)) {
      page.text(part, { x: margin, y, size: 13, colour: ink });
      y += 19;
    }
  }
}
