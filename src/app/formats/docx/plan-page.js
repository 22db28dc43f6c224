// A plan page ("Fotoübersichtsplan") of the Word report, laid out as the PDF's: the PDF's plan
// page is drawn on a sheet that keeps what is set on it, so that both reports put the title,
// the plan, the markers and the line of photo numbers at the same places. Word cannot keep text
// over a picture where it belongs, so the markers and their numbers are drawn into the plan's
// picture (plan-picture.js); the title and the numbers line are text.
import { AlignmentType, HeightRule, Paragraph, Table, TableCell, TableLayoutType, TableRow, VerticalAlign, WidthType } from 'docx';
import { bodyBottomOf, header, margin, markerBox, planLayout, planPageSize, planTitle, sheet, typography } from '../pdf/index.js';
import { NO_BORDERS, exactly, text, twip } from './page.js';
import { picture } from './header-footer.js';

/** @typedef {import('../pdf/layout.js').PageSize} PageSize */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */
/** @typedef {{ x: number, y: number, w: number, h: number }} Box */
/** @typedef {import('../pdf/plan-page.js').SetText} SetText */

/** Stands in for the logo where only the header's height matters. */
const SOME_LOGO = Object.freeze({ id: 0, w: 1, h: 1 });

/** Room under the page's table for the paragraph that ends the page or its section. */
const END_ROOM = 3;

/**
 * Where a plan page's parts lie, in points from the page's top left corner: the PDF's layout
 * (title, frame, markers, numbers) with the page, where its body begins and the picture's box.
 * @typedef {object} WordPlanLayout
 * @property {PageSize} size the page
 * @property {number} top where the header ends and the body begins
 * @property {SetText[]} title the title's lines
 * @property {Box | null} frame where the plan is drawn; none when the page has no room for it
 * @property {Box | null} box the picture: the plan with the room its markers reach beyond it
 * @property {{ cx: number, cy: number, r: number, wedge: number[][], number: SetText }[]} markers
 *   each in the frame's coordinates, its number where the PDF sets it
 * @property {SetText[]} numbers the lines of photo numbers under the plan
 */

/**
 * The PDF's plan page, laid out for a plan whose picture is `image.w` × `image.h` pixels.
 * @param {{ name: string, width: number, height: number, positions: readonly { number: number, x: number, y: number, angle: number }[] }} plan
 * @param {{ w: number, h: number }} image
 * @param {{ project?: string, location?: string, date?: string, author?: string }} fields
 * @param {boolean} withLogo
 * @returns {WordPlanLayout}
 */
export function planPageLayout(plan, image, fields, withLogo) {
  const size = planPageSize(plan);
  const typo = typography();
  const top = header(sheet(typo, size), fields, withLogo ? SOME_LOGO : null);
  const { title, frame, markers: placed, numbers } = planLayout(sheet(typo, size), top, plan.name, image, plan.positions);
  const markers = placed.map(({ shape, number }) => ({ ...shape, number }));
  return { size, top, title, frame, box: frame && pictureBox(frame, markers), markers, numbers };
}

/**
 * The plan's frame widened to hold its markers whole, as much on both sides so that the plan
 * stays where the PDF centres it.
 * @param {Box} frame
 * @param {{ cx: number, cy: number, r: number, wedge: number[][] }[]} markers
 * @returns {Box}
 */
function pictureBox(frame, markers) {
  let [left, right, up, down] = [0, frame.w, 0, frame.h];
  for (const marker of markers) {
    const box = markerBox(marker);
    left = Math.min(left, box.left);
    right = Math.max(right, box.right);
    up = Math.min(up, box.top);
    down = Math.max(down, box.bottom);
  }
  const side = Math.max(-left, right - frame.w);
  return { x: frame.x - side, y: frame.y + up, w: frame.w + 2 * side, h: down - up };
}

/**
 * Lines as one paragraph, broken where the PDF breaks them.
 * @param {SetText[]} lines
 * @param {{ colour: 'ink' | 'blue', bold: boolean, before: number }} how
 */
function linesParagraph(lines, { colour, bold, before }) {
  const size = lines[0]?.size ?? 10;
  const leading = lines.length > 1 ? lines[1].y - lines[0].y : 1.3 * size;
  return new Paragraph({
    spacing: exactly(leading, { before }),
    children: lines.map((line, i) => text(line.value, { size, colour, bold, newLine: i > 0 })),
  });
}

/**
 * The page's body: a table of three rows of fixed heights (the title, the plan's picture, the
 * photo numbers), so that nothing in it can push the page onto a second one.
 * @param {WordPlanLayout} layout
 * @param {Image | null} image the plan's picture with its markers, for `layout.box`
 * @param {string} name the plan's name, the picture's name for a reader of the file
 */
export function planPageTable(layout, image, name) {
  const { size, top, box } = layout;
  const body = size.width - 2 * margin;
  const bottom = bodyBottomOf(size) - END_ROOM;
  const pictureTop = box ? box.y : (layout.title.at(-1)?.y ?? top) + 14;
  const pictureHeight = box ? box.h + 2 : 0;
  const titleHeight = pictureTop - top;
  const numbersHeight = bottom - pictureTop - pictureHeight;
  const baseline = layout.numbers[0]?.y ?? pictureTop + pictureHeight;
  const cell = (/** @type {Paragraph[]} */ children) => new TableCell({
    width: { size: twip(body), type: WidthType.DXA },
    margins: { top: 0, bottom: 0, left: 0, right: 0 },
    verticalAlign: VerticalAlign.TOP,
    children,
  });
  const row = (/** @type {number} */ height, /** @type {Paragraph[]} */ children) =>
    new TableRow({ cantSplit: true, height: { value: twip(height), rule: HeightRule.EXACT }, children: [cell(children)] });
  const rows = [
    row(titleHeight, [linesParagraph(layout.title, { colour: 'blue', bold: true, before: 0 })]),
    row(pictureHeight || 1, [new Paragraph({
      alignment: AlignmentType.CENTER,
      children: image && box ? [picture(image, box.w, box.h, planTitle(name))] : [],
    })]),
    // The first line's baseline sits about 0.8 of its leading below the line's top.
    row(numbersHeight, [linesParagraph(layout.numbers, {
      colour: 'ink', bold: false, before: Math.max(0, baseline - (pictureTop + pictureHeight) - 0.8 * 1.3 * (layout.numbers[0]?.size ?? 10)),
    })]),
  ];
  return new Table({
    layout: TableLayoutType.FIXED,
    width: { size: twip(body), type: WidthType.DXA },
    columnWidths: [twip(body)],
    borders: NO_BORDERS,
    rows,
  });
}
