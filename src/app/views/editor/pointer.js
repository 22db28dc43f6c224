// Drawing with a mouse, pen or finger: one pointer at a time, captured while it draws.
import { editorState, clamp01, roomLeft } from './state.js';
import { renderEditor, chosenShape } from './render.js';

/** Least distance between two points of a freehand line, as a fraction of the picture. */
const PATH_STEP = 0.004;
import { finishMark, abandonMark, confirmLabel } from './drawing.js';

/**
 * The event's position as fractions of the canvas as shown on screen, clamped to the picture.
 * @param {PointerEvent} event
 * @param {HTMLCanvasElement} canvas
 */
function pointOf(event, canvas) {
  const box = canvas.getBoundingClientRect();
  return {
    x: box.width > 0 ? clamp01((event.clientX - box.left) / box.width) : 0,
    y: box.height > 0 ? clamp01((event.clientY - box.top) / box.height) : 0,
  };
}

/** @param {PointerEvent} event */
const drawingPointer = (event) => editorState.pointer !== null && event.pointerId === editorState.pointer;

/** @param {HTMLCanvasElement} canvas */
export function bindPointer(canvas) {
  canvas.addEventListener('pointerdown', (event) => {
    // The main button of the primary pointer only (a plain touch or pen contact counts as it).
    if (!editorState.editing || event.button !== 0 || !event.isPrimary) return;
    if (editorState.label) confirmLabel();
    if (!roomLeft() || editorState.pointer !== null) return;
    editorState.pointer = event.pointerId;
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the mark still ends where the pointer is released over the canvas.
    }
    editorState.keyboard = false;
    const point = pointOf(event, canvas);
    editorState.start = point;
    editorState.cursor = { ...point };
    editorState.path = chosenShape() === 'freehand' ? [point.x, point.y] : null;
    renderEditor();
  });

  canvas.addEventListener('pointermove', (event) => {
    if (!drawingPointer(event)) return;
    editorState.cursor = pointOf(event, canvas);
    const path = editorState.path;
    if (path) {
      // Coalesced moves follow a fast stroke closely; points closer than a step are left out.
      const moves = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : [];
      for (const move of moves.length > 0 ? moves : [event]) {
        const p = pointOf(move, canvas);
        const n = path.length;
        if (Math.hypot(p.x - path[n - 2], p.y - path[n - 1]) >= PATH_STEP) path.push(p.x, p.y);
      }
    }
    renderEditor();
  });

  canvas.addEventListener('pointerup', (event) => {
    if (!drawingPointer(event)) return;
    editorState.cursor = pointOf(event, canvas);
    const path = editorState.path;
    if (path) path.push(editorState.cursor.x, editorState.cursor.y);
    finishMark();
  });

  for (const type of ['pointercancel', 'lostpointercapture']) {
    canvas.addEventListener(type, (event) => {
      if (drawingPointer(/** @type {PointerEvent} */ (event))) abandonMark();
    });
  }
}
