// The Word report's page: A4 portrait with the PDF's margins, its colours and fonts, and the
// small pieces every part of the document is made of.
import { AlignmentType, BorderStyle, LineRuleType, PageBreak, PageOrientation, Paragraph, TextRun } from 'docx';
import { A4, margin, bodyBottom } from '../pdf/index.js';

// The PDF sets Helvetica and Courier. The document names them too: Word puts Arial and
// Courier New in their place, LibreOffice Liberation Sans and Liberation Mono, each with
// Helvetica's or Courier's widths, so that lines wrap where the PDF's do.
export const FONT = 'Helvetica';
export const MONO = 'Courier';

export const colours = Object.freeze({
  ink: '1B2430',
  blue: '1F3A5F',
  muted: '4F5E70',
  amber: 'E0A526',
  line: 'D9CFBB',
});

/** Points as twentieths of a point, Word's unit of length. @param {number} pt */
export const twip = (pt) => Math.round(pt * 20);
/** Points as the pixels (1/96 inch) a picture's size is given in. @param {number} pt */
export const pixels = (pt) => (pt * 4) / 3;

/** Where the header's title block starts, from the page's top edge, in points. */
export const HEADER_FROM_TOP = 26;
/** Where the footer's line is, from the page's bottom edge, in points. */
export const FOOTER_FROM_BOTTOM = 22;
/** Room left free under each page's table for the paragraph that breaks the page. */
export const BREAK_ROOM = 10;

/**
 * The section's page: the body starts where the PDF's photo area starts, below a header of the
 * project data, and ends where the PDF's does.
 * @param {number} top the PDF's photo area top, in points from the page's top edge
 * @param {{ width: number, height: number }} [size] A4 upright unless given; wider than tall is landscape
 */
export function pageProperties(top, size = A4) {
  const landscape = size.width > size.height;
  return {
    // The package gives a landscape page's sides upright and swaps them itself.
    size: {
      width: twip(Math.min(size.width, size.height)),
      height: twip(Math.max(size.width, size.height)),
      orientation: landscape ? PageOrientation.LANDSCAPE : PageOrientation.PORTRAIT,
    },
    margin: {
      top: twip(top),
      // The footer keeps its distance from the page's bottom edge, whichever way the page lies.
      bottom: twip(A4.height - bodyBottom),
      left: twip(margin),
      right: twip(margin),
      header: twip(HEADER_FROM_TOP),
      footer: twip(FOOTER_FROM_BOTTOM),
    },
  };
}

/**
 * A run of text in the report's fonts.
 * @param {string} text
 * @param {{ size: number, colour?: keyof typeof colours, bold?: boolean, mono?: boolean, newLine?: boolean }} how
 *   size in points; `newLine`: the run starts a new line of its paragraph
 */
export function text(text, { size, colour = 'ink', bold = false, mono = false, newLine = false }) {
  return new TextRun({ text, size: Math.round(size * 2), color: colours[colour], bold, font: mono ? MONO : FONT, ...(newLine ? { break: 1 } : {}) });
}

/**
 * Spacing of a paragraph whose lines are exactly `line` points apart.
 * @param {number} line
 * @param {{ before?: number, after?: number }} [around] points
 */
export function exactly(line, { before = 0, after = 0 } = {}) {
  return { line: twip(line), lineRule: LineRuleType.EXACT, before: twip(before), after: twip(after) };
}

/** The break after a page's table: one thin line, then the next page. */
export function pageBreak() {
  return new Paragraph({ children: [new PageBreak()], spacing: exactly(1), alignment: AlignmentType.LEFT });
}

const none = { style: BorderStyle.NONE, size: 0, color: 'FFFFFF' };
/** A table without visible borders. */
export const NO_BORDERS = Object.freeze({
  top: none, bottom: none, left: none, right: none, insideHorizontal: none, insideVertical: none,
});

/**
 * A thin rule in the PDF's line colour, as a paragraph or cell border.
 * @param {number} pt its width in points
 * @param {keyof typeof colours} [colour]
 */
export function rule(pt, colour = 'line') {
  return { style: BorderStyle.SINGLE, size: Math.max(2, Math.round(pt * 8)), color: colours[colour], space: 0 };
}
