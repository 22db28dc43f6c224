// The one routine that draws marks: tile overlay, marking editor and report images all use it,
// so a mark looks the same relative to the photo everywhere.
import { isFraction } from '../../model/index.js';

/** @typedef {import('../../model/marks.js').Mark} Mark */

// The dark under-stroke keeps both colours visible on light and dark parts of a photo.
const UNDER = 'rgba(23, 28, 34, 0.78)';
const YELLOW = '#FFDB15';
const RED = '#E62728';

/**
 * The stroke width for a picture of width × height pixels.
 * @param {number} width
 * @param {number} height
 */
export function strokeWidth(width, height) {
  return Math.max(0.7, 0.009 * Math.min(width, height));
}

/**
 * Builds the path of one mark in picture pixels; false when the mark cannot be drawn.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {Mark} mark
 * @param {number} width
 * @param {number} height
 * @param {number} stroke
 */
function tracePath(ctx, mark, width, height, stroke) {
  if (!isFraction(mark.x1) || !isFraction(mark.y1) || !isFraction(mark.x2) || !isFraction(mark.y2)) return false;
  const x = mark.x1 * width;
  const y = mark.y1 * height;
  const ex = mark.x2 * width;
  const ey = mark.y2 * height;
  const dx = ex - x;
  const dy = ey - y;
  switch (mark.type) {
    case 'ellipse':
      ctx.beginPath();
      ctx.ellipse(x + dx / 2, y + dy / 2, Math.abs(dx / 2), Math.abs(dy / 2), 0, 0, 2 * Math.PI);
      return true;
    case 'rect':
      ctx.beginPath();
      ctx.rect(x, y, dx, dy);
      return true;
    case 'arrow': {
      const head = Math.min(0.48 * Math.hypot(dx, dy), 5.4 * stroke);
      const dir = Math.atan2(dy, dx);
      ctx.beginPath();
      ctx.moveTo(x, y);
      ctx.lineTo(ex, ey);
      // The head is two open strokes, not a filled triangle.
      ctx.moveTo(ex, ey);
      ctx.lineTo(ex - head * Math.cos(dir - 0.5), ey - head * Math.sin(dir - 0.5));
      ctx.moveTo(ex, ey);
      ctx.lineTo(ex - head * Math.cos(dir + 0.5), ey - head * Math.sin(dir + 0.5));
      return true;
    }
    default:
      return false;
  }
}

/** @param {Mark} mark */
const colourOf = (mark) => (mark.color === 'yellow' ? YELLOW : RED);

/**
 * Strokes the current path twice, the dark under-stroke first.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {string} colour
 * @param {number} stroke
 */
function strokeTwice(ctx, colour, stroke) {
  ctx.lineWidth = 1.65 * stroke;
  ctx.strokeStyle = UNDER;
  ctx.stroke();
  ctx.lineWidth = stroke;
  ctx.strokeStyle = colour;
  ctx.stroke();
}

/**
 * A freehand line: quadratic curves through the midpoints between its points, so the corners of
 * the pointer's path come out round.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {readonly number[]} points
 * @param {number} width
 * @param {number} height
 */
function traceFreehand(ctx, points, width, height) {
  if (!Array.isArray(points) || points.length < 4) return false;
  for (const v of points) if (!isFraction(v)) return false;
  const n = points.length >> 1;
  const x = (/** @type {number} */ i) => points[2 * i] * width;
  const y = (/** @type {number} */ i) => points[2 * i + 1] * height;
  ctx.beginPath();
  ctx.moveTo(x(0), y(0));
  for (let i = 1; i < n - 1; i += 1) {
    ctx.quadraticCurveTo(x(i), y(i), (x(i) + x(i + 1)) / 2, (y(i) + y(i + 1)) / 2);
  }
  ctx.lineTo(x(n - 1), y(n - 1));
  return true;
}

/** Radius of a number mark's circle for a stroke width. @param {number} stroke */
export const numberRadius = (stroke) => 3.4 * stroke;
/** Type size of a label for a stroke width. @param {number} stroke */
export const labelSize = (stroke) => 3.8 * stroke;
const FONT = '"Inter", "Segoe UI", "Helvetica Neue", Arial, sans-serif';

/**
 * The leader line of a number or label from its place to the end point, when the end point lies
 * farther away than `reach`.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {number} x @param {number} y @param {number} ex @param {number} ey
 * @param {number} reach
 * @param {string} colour
 * @param {number} stroke
 */
function leader(ctx, x, y, ex, ey, reach, colour, stroke) {
  if (Math.hypot(ex - x, ey - y) <= reach) return;
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(ex, ey);
  strokeTwice(ctx, colour, stroke);
}

/**
 * A filled circle in the mark's colour with its number in white, outlined dark.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {number} x @param {number} y
 * @param {number} number
 * @param {string} colour
 * @param {number} stroke
 */
function numberDisc(ctx, x, y, number, colour, stroke) {
  const r = numberRadius(stroke);
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fillStyle = colour;
  ctx.fill();
  ctx.lineWidth = 0.65 * stroke;
  ctx.strokeStyle = UNDER;
  ctx.stroke();
  const text = String(number);
  ctx.font = `700 ${(text.length > 2 ? 0.95 : text.length > 1 ? 1.15 : 1.35) * r}px ${FONT}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  // The dark edge keeps white figures legible on yellow.
  ctx.lineWidth = 0.45 * stroke;
  ctx.strokeText(text, x, y + 0.04 * r);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillText(text, x, y + 0.04 * r);
}

/**
 * A label's box: light, outlined dark, with a bar in the mark's colour on its left, centred on
 * (x, y) but kept inside the picture where it fits.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {number} x @param {number} y
 * @param {string} text
 * @param {string} colour
 * @param {number} stroke
 * @param {number} width @param {number} height
 */
function labelBox(ctx, x, y, text, colour, stroke, width, height) {
  const size = labelSize(stroke);
  ctx.font = `600 ${size}px ${FONT}`;
  const line = text.replace(/[\t\r\n]+/g, ' ');
  const bar = 0.9 * stroke;
  const pad = 0.55 * size;
  const w = ctx.measureText(line).width + 2 * pad + bar;
  const h = 1.6 * size;
  const left = Math.max(0, Math.min(x - w / 2, width - w));
  const top = Math.max(0, Math.min(y - h / 2, height - h));
  ctx.beginPath();
  ctx.rect(left, top, w, h);
  ctx.fillStyle = 'rgba(255, 255, 255, 0.94)';
  ctx.fill();
  ctx.lineWidth = 0.5 * stroke;
  ctx.strokeStyle = UNDER;
  ctx.stroke();
  ctx.fillStyle = colour;
  ctx.fillRect(left, top, bar, h);
  ctx.fillStyle = '#171C22';
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  ctx.fillText(line, left + bar + pad, top + h / 2 + 0.05 * size);
  return { w, h };
}

/** @param {Mark} mark */
const boxOK = (mark) => isFraction(mark.x1) && isFraction(mark.y1) && isFraction(mark.x2) && isFraction(mark.y2);

/**
 * Draws one mark that is not an outline of the first kinds; `number` counts the number marks.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {Mark} mark
 * @param {number} number
 * @param {number} width @param {number} height
 * @param {number} stroke
 */
function drawFigure(ctx, mark, number, width, height, stroke) {
  const colour = colourOf(mark);
  if (mark.type === 'freehand') {
    if (traceFreehand(ctx, /** @type {number[]} */ (mark.points), width, height)) strokeTwice(ctx, colour, stroke);
    return;
  }
  if (!boxOK(mark)) return;
  const x = /** @type {number} */ (mark.x1) * width;
  const y = /** @type {number} */ (mark.y1) * height;
  const ex = /** @type {number} */ (mark.x2) * width;
  const ey = /** @type {number} */ (mark.y2) * height;
  if (mark.type === 'number') {
    leader(ctx, x, y, ex, ey, 1.6 * numberRadius(stroke), colour, stroke);
    numberDisc(ctx, x, y, number, colour, stroke);
  } else if (mark.type === 'label' && typeof mark.text === 'string') {
    const size = labelSize(stroke);
    leader(ctx, x, y, ex, ey, 1.6 * size, colour, stroke);
    labelBox(ctx, x, y, mark.text, colour, stroke, width, height);
  }
}

/**
 * Draws marks over what the surface shows. The picture covers (0, 0) to (width, height) in the
 * surface's pixels; nothing is drawn outside it. Redactions come last, above every other mark.
 * The drawing state is left as it was found.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {readonly Mark[] | null | undefined} marks
 * @param {number} width
 * @param {number} height
 * @param {number} [numbersBefore] number marks drawn already, for a list that continues another
 */
export function drawMarks(ctx, marks, width, height, numbersBefore = 0) {
  if (!Array.isArray(marks) || marks.length === 0 || !(width > 0) || !(height > 0)) return;
  const stroke = strokeWidth(width, height);
  ctx.save();
  try {
    ctx.beginPath();
    ctx.rect(0, 0, width, height);
    ctx.clip();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    let numbers = numbersBefore;
    let redactions = false;
    for (const mark of marks) {
      if (!mark) continue;
      if (mark.type === 'redact') {
        redactions = true;
      } else if (mark.type === 'number' || mark.type === 'label' || mark.type === 'freehand') {
        if (mark.type === 'number') numbers += 1;
        drawFigure(ctx, mark, numbers, width, height, stroke);
      } else if (tracePath(ctx, mark, width, height, stroke)) {
        strokeTwice(ctx, colourOf(mark), stroke);
      }
    }
    if (!redactions) return;
    ctx.fillStyle = '#000000';
    for (const mark of marks) {
      if (mark?.type !== 'redact' || !boxOK(mark)) continue;
      const x = /** @type {number} */ (mark.x1) * width;
      const y = /** @type {number} */ (mark.y1) * height;
      // Outwards to whole pixels, so no edge pixel keeps part of what lies under it.
      const left = Math.floor(Math.min(x, /** @type {number} */ (mark.x2) * width));
      const top = Math.floor(Math.min(y, /** @type {number} */ (mark.y2) * height));
      const right = Math.ceil(Math.max(x, /** @type {number} */ (mark.x2) * width));
      const bottom = Math.ceil(Math.max(y, /** @type {number} */ (mark.y2) * height));
      ctx.fillRect(left, top, right - left, bottom - top);
    }
  } finally {
    ctx.restore();
  }
}

/**
 * Redraws the mark overlay of a photo's tile at the thumbnail's own pixel size. The overlay is
 * scaled with the thumbnail by the style sheet, so marks line up at any tile size.
 * @param {{ tile?: Element | null, marks?: readonly Mark[] | null }} item
 */
export function drawPreview(item) {
  const tile = item?.tile;
  if (!tile) return;
  // The tile's thumbnail and the drawing layer lying over it.
  const img = /** @type {HTMLImageElement | null} */ (tile.querySelector('img.thumb'));
  const layer = /** @type {HTMLCanvasElement | null} */ (tile.querySelector('canvas.marks'));
  if (!img || !layer) return;
  const w = img.naturalWidth;
  const h = img.naturalHeight;
  // Not decoded yet: its completed loading calls this again.
  if (!w || !h) return;
  const marks = item.marks;
  if (!Array.isArray(marks) || marks.length === 0) {
    layer.hidden = true;
    layer.width = 1;
    layer.height = 1;
    return;
  }
  layer.hidden = false;
  // Setting the size clears the layer, even when it is unchanged.
  layer.width = w;
  layer.height = h;
  const ctx = layer.getContext('2d');
  if (ctx) drawMarks(ctx, marks, w, h);
}
