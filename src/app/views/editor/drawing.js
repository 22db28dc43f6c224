// Ending a mark: kept when it is big enough and there is room, dropped otherwise; a label waits
// for its text; undo and redo.
import { MAX_LABEL, MAX_POINTS, cleanText } from '../../model/index.js';
import { editorState, drawingCanvas, roomLeft } from './state.js';
import { currentMark, renderEditor, labelField } from './render.js';

/** Smallest extent of a mark, as a fraction of the picture. */
export const MIN_EXTENT = 0.003;

/** Forgets the drawing pointer, handing its capture back. */
function letPointerGo() {
  const id = editorState.pointer;
  editorState.pointer = null;
  if (id === null) return;
  try {
    drawingCanvas()?.releasePointerCapture(id);
  } catch {
    // Already released.
  }
}

/**
 * At most `MAX_POINTS` points of a line, its ends kept, evenly picked along the list.
 * @param {number[]} points
 */
export function thinOut(points) {
  const n = points.length >> 1;
  if (n <= MAX_POINTS) return points;
  const out = [];
  for (let k = 0; k < MAX_POINTS; k += 1) {
    const i = Math.round((k * (n - 1)) / (MAX_POINTS - 1));
    out.push(points[2 * i], points[2 * i + 1]);
  }
  return out;
}

/** @param {import('./state.js').Mark} mark */
function bigEnough(mark) {
  if (mark.type === 'number' || mark.type === 'label') return true;
  if (mark.type === 'freehand') {
    const p = /** @type {number[]} */ (mark.points);
    let far = 0;
    for (let i = 2; i < p.length; i += 2) far = Math.max(far, Math.hypot(p[i] - p[0], p[i + 1] - p[1]));
    return far > MIN_EXTENT;
  }
  const dx = Math.abs(/** @type {number} */ (mark.x1) - /** @type {number} */ (mark.x2));
  const dy = Math.abs(/** @type {number} */ (mark.y1) - /** @type {number} */ (mark.y2));
  return mark.type === 'arrow' ? Math.hypot(dx, dy) > MIN_EXTENT : Math.min(dx, dy) > MIN_EXTENT;
}

/** Shows the field for a label's text and moves there. */
function askForText() {
  const field = labelField();
  const row = document.getElementById('label-row');
  if (!field || !row) return;
  field.value = '';
  row.hidden = false;
  field.focus();
}

/** Hides the label field; the canvas takes the focus back when it had it. */
function closeLabelField() {
  const row = document.getElementById('label-row');
  const hadFocus = row && !row.hidden && row.contains(document.activeElement);
  if (row) row.hidden = true;
  if (hadFocus) drawingCanvas()?.focus();
}

/** A new mark: what was taken back can no longer be done again. @param {import('./state.js').Mark} mark */
function addMark(mark) {
  editorState.marks.push(mark);
  editorState.undone = [];
}

/** Appends the mark being drawn if it is big enough and there is room; then renders. */
export function finishMark() {
  const mark = currentMark();
  const path = editorState.path;
  editorState.start = null;
  editorState.path = null;
  letPointerGo();
  if (mark && roomLeft() && bigEnough(mark)) {
    if (mark.type === 'label') {
      editorState.label = mark;
      renderEditor();
      askForText();
      return;
    }
    if (mark.type === 'freehand') mark.points = thinOut(path && path.length >= 4 ? path : /** @type {number[]} */ (mark.points));
    addMark(mark);
  }
  renderEditor();
}

/** The label waiting for its text gets what was typed; an empty text drops it. */
export function confirmLabel() {
  const label = editorState.label;
  const text = cleanText(labelField()?.value ?? '', true).trim().slice(0, MAX_LABEL);
  editorState.label = null;
  if (label && text && roomLeft()) addMark({ ...label, text });
  closeLabelField();
  renderEditor();
}

/** Drops the mark being drawn, if any; true when there was one. */
export function abandonMark() {
  const drawing = editorState.start !== null || editorState.label !== null;
  editorState.start = null;
  editorState.path = null;
  editorState.label = null;
  closeLabelField();
  letPointerGo();
  renderEditor();
  return drawing;
}

/** Drops a mark being drawn, before a step back or forward. */
function dropCurrent() {
  editorState.start = null;
  editorState.path = null;
  editorState.label = null;
  closeLabelField();
  letPointerGo();
}

/** "Rückgängig": drops a mark being drawn and removes the last finished one. */
export function undoMark() {
  dropCurrent();
  const mark = editorState.marks.pop();
  if (mark) editorState.undone.push(mark);
  renderEditor();
}

/** There is a mark taken back that fits the list again. */
export const canRedo = () => editorState.undone.length > 0 && roomLeft();

/** The step back of "Rückgängig" forward again: the last mark taken back returns. */
export function redoMark() {
  if (!canRedo()) return;
  dropCurrent();
  editorState.marks.push(/** @type {import('./state.js').Mark} */ (editorState.undone.pop()));
  renderEditor();
}
