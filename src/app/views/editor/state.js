// What the marking editor holds while it is open, and the controls it works with.
import { MAX_MARKS } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../../model/marks.js').Mark} Mark */
/** @typedef {{ x: number, y: number }} Point */

/** Longer side of the editor's picture in pixels; smaller photos are enlarged to it. */
export const BASE_EDGE = 1920;

/**
 * The editor's state. `marks` is a working copy: the photo changes only on "Übernehmen".
 * @type {{
 *   editing: PhotoItem | null,
 *   base: HTMLCanvasElement | OffscreenCanvas | null,
 *   marks: Mark[],
 *   undone: Mark[],
 *   start: Point | null,
 *   cursor: Point,
 *   pointer: number | null,
 *   keyboard: boolean,
 *   path: number[] | null,
 *   turn: number,
 *   label: Mark | null,
 * }}
 */
export const editorState = {
  editing: null,
  base: null,
  marks: [],
  // Marks taken back by "Rückgängig", the last one last; a new mark or a turn forgets them.
  undone: [],
  start: null,
  cursor: { x: 0.5, y: 0.5 },
  pointer: null,
  keyboard: false,
  // The picture's quarter turns as shown; the photo takes them on "Übernehmen".
  turn: 0,
  // A freehand line being drawn: its points so far, x and y in turn.
  path: null,
  // A label placed and waiting for its text.
  label: null,
};

/** @returns {HTMLDialogElement | null} */
export const editorDialog = () => /** @type {HTMLDialogElement | null} */ (document.getElementById('editor'));

/** @returns {HTMLCanvasElement | null} */
export const drawingCanvas = () => /** @type {HTMLCanvasElement | null} */ (document.getElementById('drawing'));

/** @param {number} v */
export const clamp01 = (v) => Math.min(1, Math.max(0, v));

/** There is room for one more mark. */
export const roomLeft = () => editorState.marks.length < MAX_MARKS;
