// Layout of one report page: header with the project data, photo grid of two or four photos,
// footer. The page is a list of content-stream commands; coordinates are points from the top
// left corner, turned into PDF coordinates (origin bottom left) per command. Pages are A4
// portrait; a plan page may lie in landscape, and its header and footer follow its width.

import { displayDate } from '../../model/index.js';
import { clean, textBytes } from './text.js';
import { shorten } from './typography.js';

/** @typedef {import('./typography.js').Typography} Typography */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */
/** @typedef {{ image: ImageRecord, caption?: string, date?: string }} GridPhoto */
/** @typedef {{ project?: string, location?: string, date?: string, author?: string }} HeaderFields */
/** @typedef {{ width: number, height: number }} PageSize */

export const A4 = Object.freeze({ width: 595.276, height: 841.89 });
export const A4_LANDSCAPE = Object.freeze({ width: A4.height, height: A4.width });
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
 * Where a box goes: its top left corner and size, in points from the page's top left.
 * @typedef {{ x: number, y: number, w: number, h: number }} Frame
 */

/**
 * How a line of text is set: `x` is its left end, or its right end with `align` "right"; `y` is
 * its baseline.
 * @typedef {object} TextSetting
 * @property {number} x
 * @property {number} y
 * @property {number} size font size in points
 * @property {string} [colour] fill colour, `ink` unless given
 * @property {boolean} [bold]
 * @property {'left' | 'right'} [align]
 */

/**
 * @typedef {object} Sheet
 * @property {string[]} commands
 * @property {PageSize} size the page's width and height in points
 * @property {(y: number) => number} pdfY a layout y as the PDF's y, from the bottom
 * @property {(frame: Frame & { colour: string }) => void} box
 * @property {(value: unknown, setting: TextSetting) => void} text
 * @property {(value: unknown, setting: Omit<TextSetting, 'bold' | 'align'>) => void} mono text in
 *   Courier (resource /C), for fingerprints
 * @property {(image: ImageRecord, frame: Frame & { logo?: boolean }) => void} picture a photo
 *   centred on a mat, or with `logo` a logo set to the frame's right edge without one
 * @property {Typography['width']} width
 * @property {Typography['wrap']} wrap
 */

/**
 * A new page, measuring with the report's typography.
 * @param {Typography} typography
 * @param {PageSize} [size] A4 portrait unless given
 * @returns {Sheet}
 */
export function sheet(typography, size = A4) {
  /** @type {string[]} */
  const commands = [];
  const pdfY = (/** @type {number} */ y) => size.height - y;

  /** @type {Sheet['box']} */
  function box({ x, y, w, h, colour }) {
    commands.push(`${colour} rg ${number(x)} ${number(pdfY(y + h))} ${number(w)} ${number(h)} re f`);
  }

  /** @type {Sheet['text']} */
  function text(value, { x, y, size, colour = ink, bold = false, align = 'left' }) {
    const cleaned = clean(value);
    if (cleaned === '') return;
    const left = align === 'right' ? x - typography.width(cleaned, size, bold) : x;
    commands.push(`BT /${bold ? 'B' : 'R'} ${fontSize(size)} Tf ${colour} rg ${number(left)} ${number(pdfY(y))} Td <${textBytes(cleaned)}> Tj ET`);
  }

  /** @type {Sheet['mono']} */
  function mono(value, { x, y, size, colour = ink }) {
    const cleaned = clean(value);
    if (cleaned === '') return;
    commands.push(`BT /C ${fontSize(size)} Tf ${colour} rg ${number(x)} ${number(pdfY(y))} Td <${textBytes(cleaned)}> Tj ET`);
  }

  /** @type {Sheet['picture']} */
  function picture(image, { x, y, w, h, logo = false }) {
    if (!(w > 0 && h > 0) || !(image.w > 0 && image.h > 0)) return;
    if (!logo) box({ x, y, w, h, colour: mat });
    const ratio = Math.min(w / image.w, h / image.h);
    const dw = image.w * ratio;
    const dh = image.h * ratio;
    const left = logo ? x + w - dw : x + (w - dw) / 2;
    const top = y + (h - dh) / 2;
    commands.push(`q ${number(dw)} 0 0 ${number(dh)} ${number(left)} ${number(pdfY(top + dh))} cm /I${image.id} Do Q`);
  }

  return { commands, size, pdfY, box, text, mono, picture, width: typography.width, wrap: typography.wrap };
}

/**
 * @param {number} n 1-based photo number in the report
 * @returns {string}
 */
export function photoNumber(n) {
  return `Foto ${String(n).padStart(2, '0')}`;
}

export const headerFields = Object.freeze([
  { label: 'ORT', key: 'location', x: margin, width: 229 },
  { label: 'BEARBEITER', key: 'author', x: 278, width: 180 },
  { label: 'DATUM', key: 'date', x: 475, width: 88.276 },
]);

export const logoCell = Object.freeze({ x: A4.width - margin - 104, y: 26, w: 104, h: 42 });

/**
 * What lies across a page of `width`: the body's width, the header's field columns spread over
 * it in their A4 proportions, the logo's cell at its right end. A4 portrait gives the constants
 * above exactly.
 * @param {number} width
 */
export function across(width) {
  if (width === A4.width) return { body: bodyWidth, fields: headerFields, logo: logoCell };
  const body = width - 2 * margin;
  const scale = body / bodyWidth;
  const fields = headerFields.map((f) => ({ ...f, x: margin + (f.x - margin) * scale, width: f.width * scale }));
  return { body, fields, logo: { ...logoCell, x: width - margin - logoCell.w } };
}

/**
 * The lowest layout y of a page's body: the footer keeps its distance from the page's bottom.
 * @param {PageSize} size
 */
export function bodyBottomOf(size) {
  return size.height === A4.height ? bodyBottom : bodyBottom + size.height - A4.height;
}

/**
 * The header's title (the project's name, else the program's) set bold at 21 pt, smaller down
 * to 15 pt while it takes more than two lines.
 * @param {Typography['wrap']} wrap
 * @param {string} name the cleaned project name
 * @param {boolean} withLogo whether the logo takes the right end of the title's room
 * @param {number} [body] the width of the page's body
 * @returns {{ lines: string[], size: number }}
 */
export function headerTitle(wrap, name, withLogo, body = bodyWidth) {
  const title = name || 'Merkalobilder';
  const limit = withLogo ? body - 118 : body;
  let size = 21;
  let lines = wrap(title, limit, size, { bold: true });
  while (lines.length > 2 && size > 15) {
    size -= 1;
    lines = wrap(title, limit, size, { bold: true });
  }
  return { lines, size };
}

/**
 * Draws the header.
 * @param {Sheet} page
 * @param {HeaderFields} project
 * @param {ImageRecord | null | undefined} logo
 * @returns {number} layout y at which the photo area begins
 */
export function header(page, project, logo) {
  const name = clean(project.project);
  const room = across(page.size.width);
  page.box({ x: margin, y: 31, w: 16, h: 3.5, colour: amber });
  page.text(name ? 'MERKALOBILDER' : 'DOKUMENTATION', { x: margin + 23, y: 36, size: 9.5, colour: blue, bold: true });
  if (logo) page.picture(logo, { ...room.logo, logo: true });

  const { lines, size } = headerTitle(page.wrap, name, Boolean(logo), room.body);
  let y = 46;
  for (const text of lines) {
    page.text(text, { x: margin, y: y + 0.85 * size, size, colour: ink, bold: true });
    y += 1.15 * size;
  }
  y = Math.max(y, 70) + 15;

  let rows = 1;
  for (const field of room.fields) {
    const raw = field.key === 'date' ? displayDate(project.date) : clean(project[field.key]);
    page.text(field.label, { x: field.x, y, size: 7.8, colour: muted, bold: true });
    const values = page.wrap(raw || '\u2013', field.width, 10.5);
    values.forEach((text, i) => page.text(text, { x: field.x, y: y + 15 + 13 * i, size: 10.5, colour: ink }));
    rows = Math.max(rows, values.length);
  }
  y += 14 + 13 * rows;
  page.box({ x: margin, y, w: room.body, h: 0.9, colour: line });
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
    page.box({ x: margin, y: top + rowHeight + 9, w: bodyWidth, h: 0.6, colour: line });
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
    page.picture(photo.image, { x: margin, y, w: cellWidth, h: rowHeight });
    page.text(label(i), { x: textX, y: y + 15, size: 15, colour: blue, bold: true });
    page.text(dateLine(photo), { x: textX, y: y + 33, size: 9.5, colour: muted });
    page.box({ x: textX, y: y + 47, w: 22, h: 2.5, colour: amber });
    const room = rowHeight - 60;
    let size = 11.5;
    let lines = page.wrap(photo.caption, textWidth, size);
    while (!(lines.length * 1.35 * size <= room + SLACK || size <= 6.5)) {
      size -= 0.5;
      lines = page.wrap(photo.caption, textWidth, size);
    }
    const most = Math.max(1, Math.floor(room / (1.35 * size) + SLACK));
    if (lines.length > most) lines = shorten(lines, most);
    lines.forEach((text, j) => page.text(text, { x: textX, y: y + 69 + j * 1.35 * size, size, colour: ink }));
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
      const x = margin + c * (columnWidth + gap);
      const baseline = y + height + 18;
      page.picture(photo.image, { x, y, w: columnWidth, h: height });
      page.box({ x, y: baseline - 7.5, w: 3, h: 8, colour: amber });
      page.text(label(2 * r + c), { x: x + 9, y: baseline, size: 10.5, colour: blue, bold: true });
      page.text(dateLine(photo), { x: x + columnWidth, y: baseline, size: 9.5, colour: muted, align: 'right' });
      captions[c].forEach((text, j) => page.text(text, { x, y: baseline + 16 + j * leading, size, colour: ink }));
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
  const { width, height } = page.size;
  // Placed from the page's bottom, so that it sits as low on a landscape page.
  const up = height - A4.height;
  page.box({ x: margin, y: up + 790, w: width - 2 * margin, h: 0.8, colour: line });
  page.box({ x: margin, y: up + 789.5, w: 25, h: 1.8, colour: amber });
  page.text(`Merkalobilder  \u00b7  ${photoCount} ${photoCount === 1 ? 'Foto' : 'Fotos'}`, { x: margin, y: up + 808, size: 9, colour: muted });
  page.text(`Seite ${pageNumber} von ${pageCount}`, { x: width - margin, y: up + 808, size: 9, colour: blue, bold: true, align: 'right' });
}
