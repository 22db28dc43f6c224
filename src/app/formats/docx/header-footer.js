// The header and the footer of every page but the cover: the PDF's title block with the logo,
// the project data, and "Seite k von N" as fields that Word counts again when text is added.
import {
  AlignmentType, Footer, Header, ImageRun, PageNumber, Paragraph, Table, TableCell, TableLayoutType,
  TableRow, TabStopType, TextRun, VerticalAlign, WidthType,
} from 'docx';
import { displayDate } from '../../model/index.js';
import { A4, across, clean, headerTitle, logoCell, margin, typography } from '../pdf/index.js';
import { FONT, NO_BORDERS, colours, exactly, pixels, rule, text, twip } from './page.js';

/** @typedef {{ project?: string, location?: string, date?: string, author?: string }} HeaderFields */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */

/**
 * A picture fitted into a box of `w` × `h` points, its sides in proportion.
 * @param {Image} image
 * @param {number} w
 * @param {number} h
 * @param {string} name what a reader of the file calls it
 */
export function picture(image, w, h, name) {
  const ratio = Math.min(w / image.w, h / image.h);
  return new ImageRun({
    type: 'jpg',
    data: image.jpeg,
    transformation: { width: pixels(image.w * ratio), height: pixels(image.h * ratio) },
    altText: { name, title: name, description: name },
  });
}

/**
 * The header: the kind of document and the title, the logo at the right, then the four fields.
 * @param {HeaderFields} fields
 * @param {Image | null} logo
 * @param {number} [width] the page's width in points, A4 upright unless given
 */
export function reportHeader(fields, logo, width = A4.width) {
  const name = clean(fields.project);
  const { body, fields: columns } = across(width);
  const { size, lines } = headerTitle(typography().wrap, name, logo !== null, body);
  const titleWidth = logo ? body - 118 : body;
  const titleCell = new TableCell({
    width: { size: twip(titleWidth), type: WidthType.DXA },
    margins: { top: 0, bottom: 0, left: 0, right: 0 },
    children: [
      new Paragraph({
        spacing: exactly(46 - 26),
        children: [text(name ? 'MERKALOBILDER' : 'DOKUMENTATION', { size: 9.5, colour: 'blue', bold: true })],
      }),
      new Paragraph({
        spacing: exactly(1.15 * size),
        children: [text(lines.join(' '), { size, bold: true })],
      }),
    ],
  });
  const cells = [titleCell];
  if (logo) {
    cells.push(new TableCell({
      width: { size: twip(body - titleWidth), type: WidthType.DXA },
      margins: { top: 0, bottom: 0, left: 0, right: 0 },
      verticalAlign: VerticalAlign.TOP,
      children: [new Paragraph({ alignment: AlignmentType.RIGHT, children: [picture(logo, logoCell.w, logoCell.h, 'Logo')] })],
    }));
  }
  const titleEnd = 46 + lines.length * 1.15 * size;
  const fieldCells = columns.map((field, i) => {
    const next = columns[i + 1]?.x ?? margin + body;
    const raw = field.key === 'date' ? displayDate(fields.date) : clean(fields[/** @type {keyof HeaderFields} */ (field.key)]);
    return new TableCell({
      width: { size: twip(next - field.x), type: WidthType.DXA },
      margins: { top: 0, bottom: twip(4), left: 0, right: twip(next - field.x - field.width) },
      borders: { bottom: rule(0.9) },
      children: [
        new Paragraph({ spacing: exactly(12), children: [text(field.label, { size: 7.8, colour: 'muted', bold: true })] }),
        new Paragraph({ spacing: exactly(13), children: [text(raw || '\u2013', { size: 10.5 })] }),
      ],
    });
  });
  const widths = columns.map((field, i) => twip((columns[i + 1]?.x ?? margin + body) - field.x));
  return new Header({
    children: [
      new Table({
        layout: TableLayoutType.FIXED,
        width: { size: twip(body), type: WidthType.DXA },
        columnWidths: cells.length === 2 ? [twip(titleWidth), twip(body - titleWidth)] : [twip(body)],
        borders: NO_BORDERS,
        rows: [new TableRow({ children: cells })],
      }),
      // Down to where the PDF sets the field labels.
      new Paragraph({ spacing: exactly(Math.max(1, Math.max(titleEnd, 70) + 6 - titleEnd)), children: [] }),
      new Table({
        layout: TableLayoutType.FIXED,
        width: { size: twip(body), type: WidthType.DXA },
        columnWidths: widths,
        borders: NO_BORDERS,
        rows: [new TableRow({ children: fieldCells })],
      }),
    ],
  });
}

/**
 * The footer: the number of photos at the left, "Seite k von N" at the right, over a rule.
 * @param {number} photoCount
 * @param {number} [width] the page's width in points, A4 upright unless given
 */
export function reportFooter(photoCount, width = A4.width) {
  const body = width - 2 * margin;
  const bold = { size: 18, color: colours.blue, bold: true, font: FONT };
  return new Footer({
    children: [
      new Paragraph({
        border: { top: { ...rule(0.8), space: 6 } },
        tabStops: [{ type: TabStopType.RIGHT, position: twip(body) }],
        spacing: exactly(12),
        children: [
          text(`Merkalobilder  \u00b7  ${photoCount} ${photoCount === 1 ? 'Foto' : 'Fotos'}`, { size: 9, colour: 'muted' }),
          new TextRun({ ...bold, children: ['\tSeite ', PageNumber.CURRENT, ' von ', PageNumber.TOTAL_PAGES] }),
        ],
      }),
    ],
  });
}
