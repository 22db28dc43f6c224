// Redraws the drawing canvas from the picture and the marks; the finished marks are kept drawn.
import { drawMarks } from '../../formats/index.js';
import { makeMark, MAX_MARKS } from '../../model/index.js';
import { createSurface } from '../../media/index.js';
import { editorState, editorDialog, drawingCanvas } from './state.js';

/** @typedef {import('../../model/marks.js').Mark} Mark */

/** The value of the checked option of a choice group in the editor. @param {string} name @param {string} fallback */
function chosen(name, fallback) {
  const input = /** @type {HTMLInputElement | null} */ (
    editorDialog()?.querySelector(`input[name="${name}"]:checked`));
  return input?.value || fallback;
}

/** The shape and colour in force now. */
export const chosenShape = () => chosen('shape', 'arrow');
export const chosenColor = () => chosen('color', 'red');

/** The text field of a label being placed. */
export const labelField = () => /** @type {HTMLInputElement | null} */ (document.getElementById('label-text'));

/**
 * The mark being drawn, from `start` to `cursor` in the current choices, or null. A label
 * waiting for its text shows what has been typed so far.
 * @returns {Mark | null}
 */
export function currentMark() {
  const { start, cursor, path, label } = editorState;
  if (label) return { ...label, text: labelField()?.value.trim() || '…' };
  if (!start) return null;
  const shape = chosenShape();
  const color = chosenColor();
  switch (shape) {
    case 'freehand': {
      const points = path ? path.slice() : [start.x, start.y];
      const n = points.length;
      if (points[n - 2] !== cursor.x || points[n - 1] !== cursor.y) points.push(cursor.x, cursor.y);
      if (points.length < 4) points.push(cursor.x, cursor.y);
      return /** @type {Mark} */ ({ type: 'freehand', color, points });
    }
    case 'redact':
      return /** @type {Mark} */ ({ type: 'redact', x1: start.x, y1: start.y, x2: cursor.x, y2: cursor.y });
    case 'label':
      return { ...makeMark('label', color, start.x, start.y, cursor.x, cursor.y), text: '…' };
    default:
      return makeMark(shape, color, start.x, start.y, cursor.x, cursor.y);
  }
}

/** @param {number} count */
export function countText(count) {
  if (count >= MAX_MARKS) return `Höchstens ${MAX_MARKS} Markierungen je Foto.`;
  return count === 1 ? '1 Markierung' : `${count} Markierungen`;
}

/**
 * The keyboard cross-hair, in canvas pixels so that it scales with the picture.
 * @param {CanvasRenderingContext2D} ctx
 * @param {number} x
 * @param {number} y
 */
function crossHair(ctx, x, y) {
  ctx.save();
  ctx.beginPath();
  ctx.moveTo(x - 23, y);
  ctx.lineTo(x + 23, y);
  ctx.moveTo(x, y - 23);
  ctx.lineTo(x, y + 23);
  ctx.lineCap = 'butt';
  ctx.lineWidth = 8;
  ctx.strokeStyle = '#141d29';
  ctx.stroke();
  ctx.lineWidth = 4;
  ctx.strokeStyle = '#ffffff';
  ctx.stroke();
  ctx.restore();
}

/**
 * The picture with the finished marks drawn on it, made again only when they change, so that a
 * pointer movement costs one copy and the mark being drawn, however many marks there are.
 * @type {{ base: unknown, marks: Mark[] | null, length: number, last: Mark | undefined, layer: HTMLCanvasElement | OffscreenCanvas | null }}
 */
const cache = { base: null, marks: null, length: 0, last: undefined, layer: null };

/** Lets go of the finished marks' picture. */
export function dropLayer() {
  if (cache.layer) {
    cache.layer.width = 0;
    cache.layer.height = 0;
  }
  Object.assign(cache, { base: null, marks: null, length: 0, last: undefined, layer: null });
}

/**
 * The base picture with the finished marks, `w` × `h`.
 * @param {number} w
 * @param {number} h
 */
function finishedLayer(w, h) {
  const { base, marks } = editorState;
  const fresh = cache.layer && cache.base === base && cache.marks === marks && cache.length === marks.length &&
    cache.last === marks[marks.length - 1] && cache.layer.width === w && cache.layer.height === h;
  if (fresh) return cache.layer;
  if (!cache.layer || cache.layer.width !== w || cache.layer.height !== h) {
    dropLayer();
    cache.layer = createSurface(w, h);
  }
  const ctx = /** @type {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} */ (cache.layer.getContext('2d'));
  ctx.clearRect(0, 0, w, h);
  if (base) ctx.drawImage(base, 0, 0);
  drawMarks(ctx, marks, w, h);
  Object.assign(cache, { base, marks, length: marks.length, last: marks[marks.length - 1] });
  return cache.layer;
}

/** Renders the canvas, the undo button and the counter; nothing while no photo is edited. */
export function renderEditor() {
  if (!editorState.editing) return;
  const canvas = drawingCanvas();
  const ctx = canvas?.getContext('2d');
  if (!canvas || !ctx) return;
  const w = canvas.width;
  const h = canvas.height;
  ctx.clearRect(0, 0, w, h);
  ctx.drawImage(finishedLayer(w, h), 0, 0);
  const current = currentMark();
  if (current) {
    // A new number counts on from the others; the redactions stay above it.
    const marks = editorState.marks;
    drawMarks(ctx, [current], w, h, marks.reduce((n, m) => n + (m.type === 'number' ? 1 : 0), 0));
    if (current.type !== 'redact') drawMarks(ctx, marks.filter((m) => m.type === 'redact'), w, h);
  }
  if (editorState.keyboard && document.activeElement === canvas) {
    crossHair(ctx, editorState.cursor.x * w, editorState.cursor.y * h);
  }

  const undo = /** @type {HTMLButtonElement | null} */ (document.getElementById('undo'));
  if (undo) undo.disabled = editorState.marks.length === 0;
  const counter = document.getElementById('mark-count');
  const text = countText(editorState.marks.length);
  // A status region: rewriting the same text on every pointer move could be read out again.
  if (counter && counter.textContent !== text) counter.textContent = text;
}
