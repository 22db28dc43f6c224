// The photo index ("Fotoverzeichnis") as Word tables, one a page with the rows the PDF puts on
// that page, so that its pages are the PDF's; the fingerprints in the monospaced font.
import { HeightRule, Paragraph, Table, TableCell, TableLayoutType, TableRow, WidthType } from 'docx';
import { NO_DATE, displayDate } from '../../model/index.js';
import {
  CHECK_SENTENCE, FINGERPRINT_DIGITS, INDEX_TITLE, bodyWidth, clean, columns, indexCell, indexPageCount, margin, rowsPerPage,
  typography,
} from '../pdf/index.js';
import { NO_BORDERS, exactly, rule, text, twip } from './page.js';

/** @typedef {import('../pdf/photo-index.js').IndexRow} IndexRow */

const SIZE = 8.5;
const LEADING = 10.5;
// A little lower than the PDF's rows, so that the table and the break after it fit the same room.
const ROW = 27;
const HEAD = 22;

const measure = typography();
const widths = columns.map((column, i) => (columns[i + 1]?.x ?? margin + bodyWidth) - column.x);

/**
 * A cell of fixed lines.
 * @param {number} i the column
 * @param {Paragraph[]} children
 * @param {boolean} [head]
 */
function cell(i, children, head = false) {
  return new TableCell({
    width: { size: twip(widths[i]), type: WidthType.DXA },
    margins: { top: twip(head ? 0 : 3), bottom: 0, left: 0, right: twip(widths[i] - columns[i].width) },
    borders: { bottom: rule(head ? 0.9 : 0.5) },
    children,
  });
}

/** @param {string} value @param {Parameters<typeof text>[1]} how */
const line = (value, how) => new Paragraph({ spacing: exactly(LEADING), children: [text(value, how)] });

/**
 * The index row of one photo.
 * @param {IndexRow} row
 * @param {number} number 1-based
 */
function indexRow(row, number) {
  const date = displayDate(row.date);
  const when = [line(date || NO_DATE, { size: SIZE, colour: date ? 'ink' : 'muted' })];
  if (date && row.time) when.push(line(`${row.time} Uhr`, { size: SIZE, colour: 'muted' }));
  // At most two lines, shortened as the PDF shortens them.
  const caption = indexCell(measure, row.caption, columns[1].width).join(' ');
  const name = indexCell(measure, clean(row.name), columns[3].width).join(' ');
  return new TableRow({
    cantSplit: true,
    height: { value: twip(ROW), rule: HeightRule.EXACT },
    children: [
      cell(0, [line(String(number).padStart(2, '0'), { size: SIZE, bold: true })]),
      cell(1, [line(caption, { size: SIZE })]),
      cell(2, when),
      cell(3, [line(name, { size: SIZE })]),
      cell(4, [line(row.fingerprint.slice(0, FINGERPRINT_DIGITS), { size: SIZE, mono: true })]),
    ],
  });
}

/**
 * The index's pages: for each, its title and table; the last one closes with the sentence on
 * checking a photo.
 * @param {readonly IndexRow[]} rows one per photo, in page order
 * @param {number} top the PDF's photo area top, in points from the page's top edge
 * @returns {(Paragraph | Table)[][]}
 */
export function indexPages(rows, top) {
  const count = indexPageCount(rows.length, top);
  const per = rowsPerPage(top);
  const pages = [];
  for (let p = 0; p < count; p++) {
    const head = new TableRow({
      tableHeader: true,
      cantSplit: true,
      height: { value: twip(HEAD), rule: HeightRule.EXACT },
      children: columns.map((column, i) => cell(i, [new Paragraph({ spacing: exactly(HEAD - 6, { before: 6 }), children: [text(column.label, { size: 8, colour: 'muted', bold: true })] })], true)),
    });
    const body = rows.slice(p * per, (p + 1) * per).map((row, i) => indexRow(row, p * per + i + 1));
    const page = [
      new Paragraph({ spacing: exactly(18), children: [text(INDEX_TITLE, { size: 15, colour: 'blue', bold: true })] }),
      new Table({
        layout: TableLayoutType.FIXED,
        width: { size: twip(bodyWidth), type: WidthType.DXA },
        columnWidths: widths.map(twip),
        borders: NO_BORDERS,
        rows: [head, ...body],
      }),
    ];
    if (p === count - 1) {
      page.push(new Paragraph({ spacing: exactly(LEADING + 1, { before: 12 }), children: [text(CHECK_SENTENCE, { size: SIZE, colour: 'muted' })] }));
    }
    pages.push(page);
  }
  return pages;
}
