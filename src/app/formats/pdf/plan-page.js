// A plan page ("Fotoübersichtsplan"): a plan fitted below the header, each photo's position on
// it as a numbered red circle with a wedge toward its view direction, and the photo numbers in
// a line below. The numbers are text, so a reader finds and copies them.
import { markerShape, photoNumbersLine, MARKER_RED, MARKER_UNDER } from '../../model/index.js';
import { shorten } from './typography.js';
import { A4, A4_LANDSCAPE, margin, number, blue, ink, line, bodyBottomOf } from './layout.js';

/** @typedef {import('./layout.js').Sheet} Sheet */
/** @typedef {import('./layout.js').PageSize} PageSize */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */
/** @typedef {{ number: number, x: number, y: number, angle: number }} NumberedPosition */

export const PLAN_TITLE = 'Fotoübersichtsplan';

/** A marker's radius in points: readable on paper whatever the plan's scale. */
export const MARKER_RADIUS = 7.5;
/** The marker's outline width in points; half of it lies outside its shape. */
export const MARKER_OUTLINE = 1.2;
const OUTLINE = MARKER_OUTLINE / 2;
/** The thin edge drawn around a plan, in points. */
export const PLAN_EDGE = 0.6;

const TITLE_SIZE = 15;
const TITLE_LEADING = 1.15 * TITLE_SIZE;
const LINE_SIZE = 10;
const LINE_LEADING = 13;
/** The most lines the photo numbers take; the markers on the plan show every number anyway. */
const MOST_NUMBER_LINES = 6;

/**
 * A plan page's title, also its bookmark.
 * @param {string} name
 */
export function planTitle(name) {
  return `${PLAN_TITLE}: ${name}`;
}

/**
 * The page a plan is set on: landscape when the plan is wider than tall.
 * @param {{ width: number, height: number }} plan the plan as shown
 * @returns {PageSize}
 */
export function planPageSize({ width, height }) {
  return width > height ? A4_LANDSCAPE : A4;
}

/**
 * A CSS colour "#rrggbb" or "rgb[a](r, g, b[, a])" as a PDF colour; any alpha is dropped, the
 * marker is drawn opaque.
 * @param {string} css
 */
function pdfColour(css) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(css);
  const parts = hex ? hex.slice(1).map((h) => parseInt(h, 16)) : (/(\d+)\s*,\s*(\d+)\s*,\s*(\d+)/.exec(css) ?? []).slice(1).map(Number);
  return parts.map((v) => number(v / 255)).join(' ');
}

const RED = pdfColour(MARKER_RED);
const UNDER = pdfColour(MARKER_UNDER);
const WHITE = '1 1 1';

// The four Bézier quarters of a circle.
const KAPPA = 0.5522847498;

/**
 * A text set on the page: its value, where its baseline starts (layout points) and its size.
 * @typedef {{ value: string, x: number, y: number, size: number }} SetText
 */

/**
 * One marker of a plan page: its position, its shape in the frame's coordinates and its number.
 * @typedef {{ position: NumberedPosition, shape: ReturnType<typeof markerShape>, number: SetText }} PlacedMarker
 */

/**
 * Where a plan page's parts go below the header, in layout points: the title's lines, the frame
 * the plan is drawn in (null when the page has no room for it; then nothing but the title), the
 * markers and the lines of photo numbers. The PDF draws it, the Word report sets the same.
 * @typedef {object} PlanLayout
 * @property {SetText[]} title
 * @property {{ x: number, y: number, w: number, h: number } | null} frame
 * @property {PlacedMarker[]} markers in the order of their numbers
 * @property {SetText[]} numbers
 */

/**
 * A marker's number, centred in its circle, in bold, made smaller until it fits.
 * @param {Sheet} page measures the text
 * @param {NumberedPosition} position
 * @param {{ cx: number, cy: number, r: number }} shape
 * @param {{ x: number, y: number }} frame
 * @returns {SetText}
 */
function markerNumber(page, position, { cx, cy, r }, frame) {
  const value = String(position.number);
  let size = 8.5;
  while (page.width(value, size, true) > 1.6 * r && size > 5) size -= 0.5;
  // Digits stand about 0.7 of the size tall: half of that below the centre is the baseline.
  return { value, x: frame.x + cx - page.width(value, size, true) / 2, y: frame.y + cy + 0.355 * size, size };
}

/**
 * The commands of one marker: the wedge, then the circle over its base, both red with the dark
 * outline, then the number in white.
 * @param {Sheet} page
 * @param {PlacedMarker} marker
 * @param {{ x: number, y: number }} frame where the plan is drawn
 */
function drawMarker(page, { shape, number: digits }, frame) {
  const { cx, cy, r, wedge } = shape;
  const X = (/** @type {number} */ x) => number(frame.x + x);
  const Y = (/** @type {number} */ y) => number(page.pdfY(frame.y + y));
  const [a, tip, b] = wedge;
  const k = KAPPA * r;
  const circle = [
    `${X(cx + r)} ${Y(cy)} m`,
    `${X(cx + r)} ${Y(cy + k)} ${X(cx + k)} ${Y(cy + r)} ${X(cx)} ${Y(cy + r)} c`,
    `${X(cx - k)} ${Y(cy + r)} ${X(cx - r)} ${Y(cy + k)} ${X(cx - r)} ${Y(cy)} c`,
    `${X(cx - r)} ${Y(cy - k)} ${X(cx - k)} ${Y(cy - r)} ${X(cx)} ${Y(cy - r)} c`,
    `${X(cx + k)} ${Y(cy - r)} ${X(cx + r)} ${Y(cy - k)} ${X(cx + r)} ${Y(cy)} c`,
  ].join(' ');
  page.commands.push(
    `q ${RED} rg ${UNDER} RG ${MARKER_OUTLINE} w 1 j ` +
      `${X(a[0])} ${Y(a[1])} m ${X(tip[0])} ${Y(tip[1])} l ${X(b[0])} ${Y(b[1])} l h B ` +
      `${circle} h B Q`,
  );
  page.text(digits.value, { x: digits.x, y: digits.y, size: digits.size, colour: WHITE, bold: true });
}

/**
 * The largest frame of the image's proportions in `box`, centred across, at its top.
 * @param {{ w: number, h: number }} image
 * @param {{ x: number, y: number, w: number, h: number }} box
 */
function fit(image, box) {
  const ratio = Math.min(box.w / image.w, box.h / image.h);
  const w = image.w * ratio;
  const h = image.h * ratio;
  return { x: box.x + (box.w - w) / 2, y: box.y, w, h };
}

/**
 * The box a marker covers, its outline included, in the coordinates of its shape.
 * @param {{ cx: number, cy: number, r: number, wedge: number[][] }} shape
 */
export function markerBox({ cx, cy, r, wedge }) {
  const xs = [cx - r, cx + r, ...wedge.map(([x]) => x)];
  const ys = [cy - r, cy + r, ...wedge.map(([, y]) => y)];
  return { left: Math.min(...xs) - OUTLINE, right: Math.max(...xs) + OUTLINE, top: Math.min(...ys) - OUTLINE, bottom: Math.max(...ys) + OUTLINE };
}

/**
 * How far the markers reach beyond each edge of the plan drawn at `frame`.
 * @param {readonly NumberedPosition[]} positions
 * @param {{ w: number, h: number }} frame
 */
function overhang(positions, frame) {
  const over = { top: 0, bottom: 0, left: 0, right: 0 };
  for (const position of positions) {
    const box = markerBox(markerShape(position, frame.w, frame.h, MARKER_RADIUS));
    over.left = Math.max(over.left, -box.left);
    over.right = Math.max(over.right, box.right - frame.w);
    over.top = Math.max(over.top, -box.top);
    over.bottom = Math.max(over.bottom, box.bottom - frame.h);
  }
  return over;
}

/**
 * Lays a plan page's body out below the header: the title, the plan as large as the page
 * allows, the markers and the line of photo numbers.
 * @param {Sheet} page the page (of the plan's page size), which measures the texts
 * @param {number} top layout y where the header ends
 * @param {string} name the plan's name
 * @param {{ w: number, h: number }} image the plan's image
 * @param {readonly NumberedPosition[]} positions
 * @returns {PlanLayout}
 */
export function planLayout(page, top, name, image, positions) {
  const body = page.size.width - 2 * margin;
  const title = shorten(page.wrap(planTitle(name), body, TITLE_SIZE, { bold: true }), 2)
    .map((value, i) => ({ value, x: margin, y: top + 14 + i * TITLE_LEADING, size: TITLE_SIZE }));
  const ordered = [...positions].sort((p, q) => p.number - q.number);
  const lines = shorten(page.wrap(photoNumbersLine(ordered.map((p) => p.number)), body, LINE_SIZE), MOST_NUMBER_LINES);
  const nothing = { title, frame: null, markers: [], numbers: [] };

  const areaTop = top + 14 + (title.length - 1) * TITLE_LEADING + 14;
  const area = { x: margin, y: areaTop, w: body, h: bodyBottomOf(page.size) - areaTop - 10 - lines.length * LINE_LEADING };
  if (!(area.h > 0) || !(image.w > 0 && image.h > 0)) return nothing;
  // Markers at the plan's edge reach beyond it: the plan is made smaller by as much as they do.
  const first = fit(image, area);
  const over = overhang(ordered, first);
  const side = Math.max(over.left, over.right);
  const frame = fit(image, { x: area.x + side, y: area.y + over.top, w: area.w - 2 * side, h: area.h - over.top - over.bottom });
  if (!(frame.w > 0 && frame.h > 0)) return nothing;
  let lowest = frame.y + frame.h;
  const markers = ordered.map((position) => {
    const shape = markerShape(position, frame.w, frame.h, MARKER_RADIUS);
    lowest = Math.max(lowest, frame.y + markerBox(shape).bottom);
    return { position, shape, number: markerNumber(page, position, shape, frame) };
  });
  const numbers = lines.map((value, i) => ({ value, x: margin, y: lowest + 16 + i * LINE_LEADING, size: LINE_SIZE }));
  return { title, frame, markers, numbers };
}

/**
 * Draws a plan page's body below the header, as `planLayout` lays it out.
 * @param {Sheet} page
 * @param {number} top layout y where the header ends
 * @param {string} name the plan's name
 * @param {ImageRecord} image the plan's image
 * @param {readonly NumberedPosition[]} positions
 */
export function planPage(page, top, name, image, positions) {
  const { title, frame, markers, numbers } = planLayout(page, top, name, image, positions);
  for (const { value, x, y, size } of title) page.text(value, { x, y, size, colour: blue, bold: true });
  if (!frame) return;
  page.commands.push(`q ${number(frame.w)} 0 0 ${number(frame.h)} ${number(frame.x)} ${number(page.pdfY(frame.y + frame.h))} cm /I${image.id} Do Q`);
  // A thin edge, so that a white plan keeps its bounds on the white page.
  page.commands.push(`q ${line} RG ${PLAN_EDGE} w ${number(frame.x)} ${number(page.pdfY(frame.y + frame.h))} ${number(frame.w)} ${number(frame.h)} re S Q`);
  for (const marker of markers) drawMarker(page, marker, frame);
  for (const { value, x, y, size } of numbers) page.text(value, { x, y, size, colour: ink });
}
