// The photo index ("Fotoverzeichnis") as Word tables, one a page with the rows the PDF puts on
// that page, so that its pages are the PDF's; the fingerprints in the monospaced font; in a
// project with plans the PDF's column "Plan".
import { HeightRule, Paragraph, Table, TableCell, TableLayoutType, TableRow, WidthType } from 'docx';
import { NO_DATE, displayDate } from '../../model/index.js';
import {
  CHECK_SENTENCE, FINGERPRINT_DIGITS, INDEX_TITLE, bodyWidth, clean, columns, indexCell, indexPageCount, margin, planColumns,
  rowsPerPage, typography,
} from '../pdf/index.js';
import { NO_BORDERS, exactly, rule, text, twip } from './page.js';

/** @typedef {import('../pdf/photo-index.js').IndexRow} IndexRow */

const SIZE = 8.5;
const LEADING = 10.5;
// A little lower than the PDF's rows, so that the table and the break after it fit the same room.
const ROW = 27;
const HEAD = 22;

const measure = typography();

/**
 * The columns of the index and their cells' widths, each reaching to the next column.
 * @param {boolean} withPlans
 */
function columnsOf(withPlans) {
  const shown = withPlans ? planColumns : columns;
  return { shown, widths: shown.map((column, i) => (shown[i + 1]?.x ?? margin + bodyWidth) - column.x) };
}

/**
 * A cell of fixed lines.
 * @param {ReturnType<typeof columnsOf>} table
 * @param {number} i the column
 * @param {Paragraph[]} children
 * @param {boolean} [head]
 */
function cell({ shown, widths }, i, children, head = false) {
  return new TableCell({
    width: { size: twip(widths[i]), type: WidthType.DXA },
    margins: { top: twip(head ? 0 : 3), bottom: 0, left: 0, right: twip(widths[i] - shown[i].width) },
    borders: { bottom: rule(head ? 0.9 : 0.5) },
    children,
  });
}

/** @param {string} value @param {Parameters<typeof text>[1]} how */
const line = (value, how) => new Paragraph({ spacing: exactly(LEADING), children: [text(value, how)] });

/**
 * The index row of one photo.
 * @param {ReturnType<typeof columnsOf>} table
 * @param {IndexRow} row
 * @param {number} number 1-based
 */
function indexRow(table, row, number) {
  const { shown } = table;
  const withPlans = shown === planColumns;
  const date = displayDate(row.date);
  const when = [line(date || NO_DATE, { size: SIZE, colour: date ? 'ink' : 'muted' })];
  if (date && row.time) when.push(line(`${row.time} Uhr`, { size: SIZE, colour: 'muted' }));
  // At most two lines, shortened as the PDF shortens them.
  const caption = indexCell(measure, row.caption, shown[1].width).join(' ');
  const name = indexCell(measure, clean(row.name), shown[3].width).join(' ');
  const cells = [
    cell(table, 0, [line(String(number).padStart(2, '0'), { size: SIZE, bold: true })]),
    cell(table, 1, [line(caption, { size: SIZE })]),
    cell(table, 2, when),
    cell(table, 3, [line(name, { size: SIZE })]),
  ];
  // A photo on no plan leaves its cell empty.
  if (withPlans) cells.push(cell(table, 4, clean(row.plan) ? [line(indexCell(measure, row.plan, shown[4].width).join(' '), { size: SIZE })] : [new Paragraph({ children: [] })]));
  cells.push(cell(table, shown.length - 1, [line(row.fingerprint.slice(0, FINGERPRINT_DIGITS), { size: SIZE, mono: true })]));
  return new TableRow({
    cantSplit: true,
    height: { value: twip(ROW), rule: HeightRule.EXACT },
    children: cells,
  });
}

/**
 * The index's pages: for each, its title and table; the last one closes with the sentence on
 * checking a photo.
 * @param {readonly IndexRow[]} rows one per photo, in page order
 * @param {number} top the PDF's photo area top, in points from the page's top edge
 * @param {boolean} [withPlans] whether the column "Plan" is shown
 * @returns {(Paragraph | Table)[][]}
 */
export function indexPages(rows, top, withPlans = false) {
  const table = columnsOf(withPlans);
  const count = indexPageCount(rows.length, top);
  const per = rowsPerPage(top);
  const pages = [];
  for (let p = 0; p < count; p++) {
    const head = new TableRow({
      tableHeader: true,
      cantSplit: true,
      height: { value: twip(HEAD), rule: HeightRule.EXACT },
      children: table.shown.map((column, i) => cell(table, i, [new Paragraph({ spacing: exactly(HEAD - 6, { before: 6 }), children: [text(column.label, { size: 8, colour: 'muted', bold: true })] })], true)),
    });
    const body = rows.slice(p * per, (p + 1) * per).map((row, i) => indexRow(table, row, p * per + i + 1));
    const page = [
      new Paragraph({ spacing: exactly(18), children: [text(INDEX_TITLE, { size: 15, colour: 'blue', bold: true })] }),
      new Table({
        layout: TableLayoutType.FIXED,
        width: { size: twip(bodyWidth), type: WidthType.DXA },
        columnWidths: table.widths.map(twip),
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
