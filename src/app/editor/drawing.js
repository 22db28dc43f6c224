// Ending a mark: kept when it is big enough and there is room, dropped otherwise; and undo.
import { editorState, drawingCanvas, roomLeft } from './state.js';
import { currentMark, renderEditor } from './render.js';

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

/** Appends the mark being drawn if it is big enough and there is room; then renders. */
export function finishMark() {
  const mark = currentMark();
  if (mark && roomLeft()) {
    const dx = Math.abs(mark.x1 - mark.x2);
    const dy = Math.abs(mark.y1 - mark.y2);
    const big = mark.type === 'arrow' ? Math.hypot(dx, dy) > MIN_EXTENT : Math.min(dx, dy) > MIN_EXTENT;
    if (big) editorState.marks.push(mark);
  }
  editorState.start = null;
  letPointerGo();
  renderEditor();
}

/** Drops the mark being drawn, if any; true when there was one. */
export function abandonMark() {
  const drawing = editorState.start !== null;
  editorState.start = null;
  letPointerGo();
  renderEditor();
  return drawing;
}

/** "Rückgängig": drops a mark being drawn and removes the last finished one. */
export function undoMark() {
  editorState.start = null;
  letPointerGo();
  editorState.marks.pop();
  renderEditor();
}
