// One photo page: a table of 1 × 2 or 2 × 2 cells, each with the photo's number and date line,
// the picture and the caption. Its rows have fixed heights that fit the PDF's photo area, so a
// page's table never runs onto the next page, whatever the caption's length.
import {
  AlignmentType, HeightRule, Paragraph, Table, TableCell, TableLayoutType, TableRow, TabStopType,
  VerticalAlign, WidthType,
} from 'docx';
import { displayDate } from '../../model/index.js';
import { bodyBottom, bodyWidth, clean, gap, photoNumber, shorten, typography } from '../pdf/index.js';
import { BREAK_ROOM, NO_BORDERS, exactly, text, twip } from './page.js';
import { picture } from './header-footer.js';

/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */
/** @typedef {{ image: Image, caption?: string, date?: string }} PagePhoto */

/** The cell's measures at two and at four photos a page, in points. */
const look = Object.freeze({
  2: { label: 13, caption: 11.5, captionLines: 3, padding: 0 },
  4: { label: 10.5, caption: 10.5, captionLines: 3, padding: gap / 2 },
});

/**
 * The table of one photo page.
 * @param {PagePhoto[]} photos the page's photos
 * @param {number} before photos on earlier pages
 * @param {number} top the PDF's photo area top, in points from the page's top edge
 * @param {number} perPage 2 or 4
 */
export function photoTable(photos, before, top, perPage) {
  const per = perPage === 4 ? 4 : 2;
  const columns = per === 4 ? 2 : 1;
  const { label, caption, captionLines, padding } = look[per];
  const rowHeight = (bodyBottom - top - BREAK_ROOM) / 2;
  const columnWidth = bodyWidth / columns;
  const inner = columnWidth - 2 * padding;
  const labelLine = label + 5;
  const captionLine = 1.3 * caption;
  const pictureHeight = rowHeight - labelLine - 6 - captionLines * captionLine - 10;

  const { wrap } = typography();
  // The caption whole where it fits its lines, else shortened with "…" as the PDF shortens it.
  const captionText = (/** @type {string | undefined} */ value) => {
    const lines = wrap(value, inner, caption);
    return lines.length > captionLines ? shorten(lines, captionLines).join(' ') : clean(value);
  };

  /** @param {PagePhoto | undefined} photo @param {number} i */
  const cell = (photo, i) => {
    const margins = { top: 0, bottom: 0, left: twip(padding), right: twip(padding) };
    const width = { size: twip(columnWidth), type: WidthType.DXA };
    if (!photo) return new TableCell({ width, margins, children: [new Paragraph({ children: [] })] });
    const number = photoNumber(before + i + 1);
    return new TableCell({
      width,
      margins,
      verticalAlign: VerticalAlign.TOP,
      children: [
        new Paragraph({
          spacing: exactly(labelLine, { after: 6 }),
          tabStops: [{ type: TabStopType.RIGHT, position: twip(inner) }],
          children: [
            text(number, { size: label, colour: 'blue', bold: true }),
            text(`\t${displayDate(photo.date) || 'ohne Aufnahmedatum'}`, { size: 9.5, colour: 'muted' }),
          ],
        }),
        new Paragraph({
          alignment: AlignmentType.CENTER,
          spacing: { before: 0, after: twip(6) },
          children: [picture(photo.image, inner, pictureHeight, number)],
        }),
        new Paragraph({
          spacing: exactly(captionLine),
          children: [text(captionText(photo.caption), { size: caption })],
        }),
      ],
    });
  };

  const rows = [];
  for (let r = 0; r * columns < photos.length; r++) {
    const cells = [];
    for (let c = 0; c < columns; c++) cells.push(cell(photos[r * columns + c], r * columns + c));
    rows.push(new TableRow({ cantSplit: true, height: { value: twip(rowHeight), rule: HeightRule.EXACT }, children: cells }));
  }
  return new Table({
    layout: TableLayoutType.FIXED,
    width: { size: twip(bodyWidth), type: WidthType.DXA },
    columnWidths: Array(columns).fill(twip(columnWidth)),
    borders: NO_BORDERS,
    rows,
  });
}
