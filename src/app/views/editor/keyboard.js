// Drawing with the keyboard alone, and the dialog-wide keys (undo and redo shortcuts, Esc).
import { MAX_POINTS } from '../../model/index.js';
import { editorState, clamp01, roomLeft } from './state.js';
import { renderEditor, chosenShape } from './render.js';
import { finishMark, abandonMark, redoMark } from './drawing.js';
import { focusShown } from '../frame/focus-source.js';

/** Cursor steps as fractions of the picture. */
export const STEP = 0.01;
export const WIDE_STEP = 0.05;

/** @type {Record<string, [number, number]>} */
const MOVES = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/**
 * A freehand line by keyboard: each press sets a point; a press where the last point lies ends
 * the line.
 */
function addPoint() {
  const { x, y } = editorState.cursor;
  const path = editorState.path;
  if (!path) {
    editorState.start = { x, y };
    editorState.path = [x, y];
  } else if (path[path.length - 2] === x && path[path.length - 1] === y) {
    finishMark();
  } else if (path.length < 2 * MAX_POINTS) {
    path.push(x, y);
  }
}

/** Keys pressed while the canvas has the focus. @param {HTMLCanvasElement} canvas */
export function bindCanvasKeys(canvas) {
  canvas.addEventListener('keydown', (event) => {
    if (!editorState.editing || editorState.pointer !== null) return;
    const move = MOVES[event.key];
    if (move) {
      const step = event.shiftKey ? WIDE_STEP : STEP;
      const { x, y } = editorState.cursor;
      editorState.cursor = { x: clamp01(x + move[0] * step), y: clamp01(y + move[1] * step) };
    } else if (event.key === 'Enter' || event.key === ' ') {
      // Held down, the key must not start and finish marks in turn.
      if (!event.repeat && roomLeft()) {
        if (chosenShape() === 'freehand') addPoint();
        else if (editorState.start) finishMark();
        else editorState.start = { ...editorState.cursor };
      }
    } else {
      return;
    }
    editorState.keyboard = true;
    event.preventDefault();
    renderEditor();
  });

  canvas.addEventListener('focus', () => {
    editorState.keyboard = focusShown(canvas);
    renderEditor();
  });
  canvas.addEventListener('blur', () => {
    editorState.keyboard = false;
    renderEditor();
  });
}

/**
 * Ctrl+Z or Cmd+Z anywhere in the dialog presses "Rückgängig", Ctrl+Shift+Z and Ctrl+Y (Cmd on
 * macOS) do the undone step again, as the project's own keys do outside the dialog; Esc first
 * abandons a mark being drawn and only then closes the dialog.
 * @param {HTMLDialogElement} dialog
 * @param {HTMLButtonElement} undo
 */
export function bindDialogKeys(dialog, undo) {
  dialog.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      const key = event.key.toLowerCase();
      if (key === 'z' && !event.shiftKey) {
        event.preventDefault();
        // A disabled button ignores the click: with nothing to undo nothing happens at all.
        if (!undo.disabled) undo.click();
        return;
      }
      if ((key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey)) {
        event.preventDefault();
        redoMark();
        return;
      }
    }
    if (event.key === 'Escape' && (editorState.start || editorState.label)) {
      event.preventDefault();
      abandonMark();
    }
  });
  // Some engines cancel the dialog without a cancellable key press first.
  dialog.addEventListener('cancel', (event) => {
    if (editorState.start || editorState.label) {
      event.preventDefault();
      abandonMark();
    }
  });
}
