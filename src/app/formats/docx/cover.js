// The cover page ("Deckblatt"): the PDF's cover texts, the logo and the project data as a table.
import { AlignmentType, Paragraph, Table, TableCell, TableLayoutType, TableRow, WidthType } from 'docx';
import { displayDate } from '../../model/index.js';
import { bodyWidth, captureSpan, clean, coverLogoCell, coverRows, createdText } from '../pdf/index.js';
import { NO_BORDERS, exactly, rule, text, twip } from './page.js';
import { picture } from './header-footer.js';

/** @typedef {import('./header-footer.js').HeaderFields} HeaderFields */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */

const LABEL = 140;

/**
 * The cover page's paragraphs and table; the break after it is the caller's.
 * @param {HeaderFields} fields
 * @param {Image | null} logo
 * @param {readonly string[]} dates the photos' capture dates
 * @param {Date} created
 * @returns {(Paragraph | Table)[]}
 */
export function coverPage(fields, logo, dates, created) {
  const name = clean(fields.project);
  const rows = coverRows.map((row) => {
    const raw = row.key === 'date' ? displayDate(fields.date) : clean(fields[/** @type {keyof HeaderFields} */ (row.key)]);
    return new TableRow({
      children: [
        new TableCell({
          width: { size: twip(LABEL), type: WidthType.DXA },
          margins: { top: twip(4), bottom: twip(10), left: 0, right: 0 },
          children: [new Paragraph({ spacing: exactly(17), children: [text(row.label, { size: 9, colour: 'muted', bold: true })] })],
        }),
        new TableCell({
          width: { size: twip(bodyWidth - LABEL), type: WidthType.DXA },
          margins: { top: twip(4), bottom: twip(10), left: 0, right: 0 },
          children: [new Paragraph({ spacing: exactly(17), children: [text(raw || '\u2013', { size: 13 })] })],
        }),
      ],
    });
  });
  const count = dates.length;
  const summary = [`${count} ${count === 1 ? 'Foto' : 'Fotos'}`, captureSpan(dates), `Bericht erstellt am ${createdText(created)}`];
  return [
    new Paragraph({
      alignment: AlignmentType.RIGHT,
      spacing: { before: 0, after: 0 },
      children: logo ? [picture(logo, coverLogoCell.w, coverLogoCell.h, 'Logo')] : [],
    }),
    new Paragraph({ spacing: exactly(20, { before: 12 }), children: [text(name ? 'MERKALOBILDER' : 'DOKUMENTATION', { size: 13, colour: 'blue', bold: true })] }),
    new Paragraph({
      spacing: { before: twip(24), after: twip(28) },
      border: { bottom: { ...rule(0.9), space: 14 } },
      children: [text(name || 'Merkalobilder', { size: 30, bold: true })],
    }),
    new Paragraph({ spacing: exactly(8), children: [] }),
    new Table({
      layout: TableLayoutType.FIXED,
      width: { size: twip(bodyWidth), type: WidthType.DXA },
      columnWidths: [twip(LABEL), twip(bodyWidth - LABEL)],
      borders: { ...NO_BORDERS, bottom: rule(0.9) },
      rows,
    }),
    new Paragraph({ spacing: exactly(20), children: [] }),
    ...summary.map((line) => new Paragraph({ spacing: exactly(19), children: [text(line, { size: 13 })] })),
  ];
}
