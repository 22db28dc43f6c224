// Redraws the whole drawing canvas from the picture and the marks; nothing else is kept.
import { drawMarks, makeMark } from '../../pdf/index.js';
import { editorState, editorDialog, drawingCanvas, MAX_MARKS } from './state.js';

/** @typedef {import('../../pdf/marks.js').Mark} Mark */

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

/** Renders the canvas, the undo button and the counter; nothing while no photo is edited. */
export function renderEditor() {
  if (!editorState.editing) return;
  const canvas = drawingCanvas();
  const ctx = canvas?.getContext('2d');
  if (!canvas || !ctx) return;
  const w = canvas.width;
  const h = canvas.height;
  ctx.clearRect(0, 0, w, h);
  if (editorState.base) ctx.drawImage(editorState.base, 0, 0);
  const current = currentMark();
  // One list, so a new number counts on from the others and a redaction covers them all.
  drawMarks(ctx, current ? [...editorState.marks, current] : editorState.marks, w, h);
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
