// Layout of one A4 report page: header with the project data, photo grid of two or four
// photos, footer. The page is a list of content-stream commands; coordinates are points from
// the top left corner, turned into PDF coordinates (origin bottom left) per command.

import { displayDate } from '../app/project/labels.js';
import { clean, textBytes } from './text.js';
import { shorten } from './typography.js';

/** @typedef {import('./typography.js').Typography} Typography */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */
/** @typedef {{ image: ImageRecord, caption?: string, date?: string }} GridPhoto */
/** @typedef {{ project?: string, location?: string, date?: string, author?: string }} HeaderFields */

export const A4 = Object.freeze({ width: 595.276, height: 841.89 });
export const margin = 32;
export const bodyWidth = A4.width - 2 * margin;
export const gap = 18;
export const bodyBottom = 772;

export const ink = '0.106 0.141 0.188';
export const blue = '0.122 0.227 0.373';
export const muted = '0.31 0.37 0.44';
export const amber = '0.878 0.647 0.149';
export const line = '0.851 0.812 0.733';
export const mat = '0.977 0.968 0.947';

/**
 * A coordinate or length for a command: three decimals (halves away from zero), shortest
 * plain form, never "-0".
 * @param {number} value
 * @returns {string}
 */
export function number(value) {
  const rounded = Math.sign(value) * Math.round(Math.abs(value) * 1000) / 1000;
  if (rounded === 0) return '0';
  return rounded.toFixed(3).replace(/\.?0+$/, '');
}

/**
 * A font size as it is, shortest form.
 * @param {number} size
 */
function fontSize(size) {
  return String(size);
}

/**
 * @typedef {object} Sheet
 * @property {string[]} commands
 * @property {(x: number, y: number, w: number, h: number, colour: string) => void} box
 * @property {(value: unknown, x: number, y: number, size: number, colour?: string, bold?: boolean, right?: boolean) => void} text
 * @property {(value: unknown, x: number, y: number, size: number, colour?: string) => void} mono text in
 *   Courier (resource /C), for fingerprints
 * @property {(image: ImageRecord, x: number, y: number, w: number, h: number, logo?: boolean) => void} picture
 * @property {Typography['width']} width
 * @property {Typography['wrap']} wrap
 */

/**
 * A new page, measuring with the report's typography.
 * @param {Typography} typography
 * @returns {Sheet}
 */
export function sheet(typography) {
  /** @type {string[]} */
  const commands = [];
  const pdfY = (/** @type {number} */ y) => A4.height - y;

  /** @type {Sheet['box']} */
  function box(x, y, w, h, colour) {
    commands.push(`${colour} rg ${number(x)} ${number(pdfY(y + h))} ${number(w)} ${number(h)} re f`);
  }

  /** @type {Sheet['text']} */
  function text(value, x, y, size, colour = ink, bold = false, right = false) {
    const cleaned = clean(value);
    if (cleaned === '') return;
    const left = right ? x - typography.width(cleaned, size, bold) : x;
    commands.push(`BT /${bold ? 'B' : 'R'} ${fontSize(size)} Tf ${colour} rg ${number(left)} ${number(pdfY(y))} Td <${textBytes(cleaned)}> Tj ET`);
  }

  /** @type {Sheet['mono']} */
  function mono(value, x, y, size, colour = ink) {
    const cleaned = clean(value);
    if (cleaned === '') return;
    commands.push(`BT /C ${fontSize(size)} Tf ${colour} rg ${number(x)} ${number(pdfY(y))} Td <${textBytes(cleaned)}> Tj ET`);
  }

  /** @type {Sheet['picture']} */
  function picture(image, x, y, w, h, logo = false) {
    if (!(w > 0 && h > 0) || !(image.w > 0 && image.h > 0)) return;
    if (!logo) box(x, y, w, h, mat);
    const ratio = Math.min(w / image.w, h / image.h);
    const dw = image.w * ratio;
    const dh = image.h * ratio;
    const left = logo ? x + w - dw : x + (w - dw) / 2;
    const top = y + (h - dh) / 2;
    commands.push(`q ${number(dw)} 0 0 ${number(dh)} ${number(left)} ${number(pdfY(top + dh))} cm /I${image.id} Do Q`);
  }

  return { commands, box, text, mono, picture, width: typography.width, wrap: typography.wrap };
}

/**
 * @param {number} n 1-based photo number in the report
 * @returns {string}
 */
export function photoNumber(n) {
  return `Foto ${String(n).padStart(2, '0')}`;
}

const fields = [
  { label: 'ORT', key: 'location', x: 32, width: 229 },
  { label: 'BEARBEITER', key: 'author', x: 278, width: 180 },
  { label: 'DATUM', key: 'date', x: 475, width: 88.276 },
];

export const logoCell = Object.freeze({ x: A4.width - margin - 104, y: 26, w: 104, h: 42 });

/**
 * Draws the header.
 * @param {Sheet} page
 * @param {HeaderFields} project
 * @param {ImageRecord | null | undefined} logo
 * @returns {number} layout y at which the photo area begins
 */
export function header(page, project, logo) {
  const name = clean(project.project);
  page.box(32, 31, 16, 3.5, amber);
  page.text(name ? 'MERKALOBILDER' : 'DOKUMENTATION', 55, 36, 9.5, blue, true);
  if (logo) page.picture(logo, logoCell.x, logoCell.y, logoCell.w, logoCell.h, true);

  const title = name || 'Merkalobilder';
  const limit = logo ? bodyWidth - 118 : bodyWidth;
  let size = 21;
  let lines = page.wrap(title, limit, size, true);
  while (lines.length > 2 && size > 15) {
    size -= 1;
    lines = page.wrap(title, limit, size, true);
  }
  let y = 46;
  for (const text of lines) {
    page.text(text, 32, y + 0.85 * size, size, ink, true);
    y += 1.15 * size;
  }
  y = Math.max(y, 70) + 15;

  let rows = 1;
  for (const field of fields) {
    const raw = field.key === 'date' ? displayDate(project.date) : clean(project[field.key]);
    page.text(field.label, field.x, y, 7.8, muted, true);
    const values = page.wrap(raw || '\u2013', field.width, 10.5);
    values.forEach((text, i) => page.text(text, field.x, y + 15 + 13 * i, 10.5, ink));
    rows = Math.max(rows, values.length);
  }
  y += 14 + 13 * rows;
  page.box(32, y, bodyWidth, 0.9, line);
  return y + 15;
}

/**
 * Draws the photos of one page.
 * @param {Sheet} page
 * @param {GridPhoto[]} photos
 * @param {number} before photos on earlier pages
 * @param {number} top layout y of the photo area
 * @param {number} perPage 2 or 4
 */
export function photoGrid(page, photos, before, top, perPage) {
  const rowHeight = (bodyBottom - top - gap) / 2;
  const label = (/** @type {number} */ i) => photoNumber(before + i + 1);
  const dateLine = (/** @type {GridPhoto} */ p) => displayDate(p.date) || 'ohne Aufnahmedatum';
  if (photos.length > (perPage === 4 ? 2 : 1)) {
    page.box(32, top + rowHeight + 9, bodyWidth, 0.6, line);
  }
  if (perPage === 4) fourPerPage(page, photos, top, rowHeight, label, dateLine);
  else twoPerPage(page, photos, top, rowHeight, label, dateLine);
}

// Row heights and font sizes are short decimals, so an exact fit is common (17 lines of
// 13.5 pt in a room of 229.5 pt); the allowance keeps binary rounding from calling it a miss,
// which would set the caption smaller, or cut lines that fit.
const SLACK = 1e-9;

const cellWidth = 0.68 * bodyWidth;
const textX = margin + cellWidth + gap;
const textWidth = A4.width - margin - textX;

/**
 * @param {Sheet} page
 * @param {GridPhoto[]} photos
 * @param {number} top
 * @param {number} rowHeight
 * @param {(i: number) => string} label
 * @param {(p: GridPhoto) => string} dateLine
 */
function twoPerPage(page, photos, top, rowHeight, label, dateLine) {
  photos.slice(0, 2).forEach((photo, i) => {
    const y = top + i * (rowHeight + gap);
    page.picture(photo.image, 32, y, cellWidth, rowHeight);
    page.text(label(i), textX, y + 15, 15, blue, true);
    page.text(dateLine(photo), textX, y + 33, 9.5, muted);
    page.box(textX, y + 47, 22, 2.5, amber);
    const room = rowHeight - 60;
    let size = 11.5;
    let lines = page.wrap(photo.caption, textWidth, size);
    while (!(lines.length * 1.35 * size <= room + SLACK || size <= 6.5)) {
      size -= 0.5;
      lines = page.wrap(photo.caption, textWidth, size);
    }
    const most = Math.max(1, Math.floor(room / (1.35 * size) + SLACK));
    if (lines.length > most) lines = shorten(lines, most);
    lines.forEach((text, j) => page.text(text, textX, y + 69 + j * 1.35 * size, size, ink));
  });
}

const columnWidth = (bodyWidth - gap) / 2;

/**
 * @param {Sheet} page
 * @param {GridPhoto[]} photos
 * @param {number} top
 * @param {number} rowHeight
 * @param {(i: number) => string} label
 * @param {(p: GridPhoto) => string} dateLine
 */
function fourPerPage(page, photos, top, rowHeight, label, dateLine) {
  const smallest = 0.42 * rowHeight;
  for (let r = 0; r < 2 && 2 * r < photos.length; r++) {
    const pair = photos.slice(2 * r, 2 * r + 2);
    const y = top + r * (rowHeight + gap);
    /** @param {string[][]} captions @param {number} leading */
    const heightFor = (captions, leading) => rowHeight - 28 - leading * Math.max(2, ...captions.map((c) => c.length));
    let size = 10.5;
    let leading = 1.24 * size;
    let captions = pair.map((p) => page.wrap(p.caption, columnWidth, size));
    let height = heightFor(captions, leading);
    while (!(height >= smallest - SLACK || size <= 7.5)) {
      size -= 0.5;
      leading = 1.24 * size;
      captions = pair.map((p) => page.wrap(p.caption, columnWidth, size));
      height = heightFor(captions, leading);
    }
    if (height < smallest - SLACK) {
      const most = Math.max(2, Math.floor((rowHeight - 28 - smallest) / leading + SLACK));
      captions = captions.map((c) => (c.length > most ? shorten(c, most) : c));
      height = heightFor(captions, leading);
    }
    pair.forEach((photo, c) => {
      const x = 32 + c * (columnWidth + gap);
      const baseline = y + height + 18;
      page.picture(photo.image, x, y, columnWidth, height);
      page.box(x, baseline - 7.5, 3, 8, amber);
      page.text(label(2 * r + c), x + 9, baseline, 10.5, blue, true);
      page.text(dateLine(photo), x + columnWidth, baseline, 9.5, muted, false, true);
      captions[c].forEach((text, j) => page.text(text, x, baseline + 16 + j * leading, size, ink));
    });
  }
}

/**
 * Draws the footer.
 * @param {Sheet} page
 * @param {number} pageNumber 1-based
 * @param {number} pageCount
 * @param {number} photoCount photos in the whole report
 */
export function footer(page, pageNumber, pageCount, photoCount) {
  page.box(32, 790, bodyWidth, 0.8, line);
  page.box(32, 789.5, 25, 1.8, amber);
  page.text(`Merkalobilder  \u00b7  ${photoCount} ${photoCount === 1 ? 'Foto' : 'Fotos'}`, 32, 808, 9, muted);
  page.text(`Seite ${pageNumber} von ${pageCount}`, A4.width - margin, 808, 9, blue, true, true);
}
