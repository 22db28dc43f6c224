// The one routine that draws marks: tile overlay, marking editor and report images all use it,
// so a mark looks the same relative to the photo everywhere.
import { isFraction } from './marks.js';

/** @typedef {import('./marks.js').Mark} Mark */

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

/**
 * Draws marks over what the surface shows. The picture covers (0, 0) to (width, height) in the
 * surface's pixels; nothing is drawn outside it. The drawing state is left as it was found.
 * @param {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} ctx
 * @param {readonly Mark[] | null | undefined} marks
 * @param {number} width
 * @param {number} height
 */
export function drawMarks(ctx, marks, width, height) {
  if (!Array.isArray(marks) || marks.length === 0 || !(width > 0) || !(height > 0)) return;
  const stroke = strokeWidth(width, height);
  ctx.save();
  try {
    ctx.beginPath();
    ctx.rect(0, 0, width, height);
    ctx.clip();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    for (const mark of marks) {
      if (!mark || !tracePath(ctx, mark, width, height, stroke)) continue;
      ctx.lineWidth = 1.65 * stroke;
      ctx.strokeStyle = UNDER;
      ctx.stroke();
      ctx.lineWidth = stroke;
      ctx.strokeStyle = mark.color === 'yellow' ? YELLOW : RED;
      ctx.stroke();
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
