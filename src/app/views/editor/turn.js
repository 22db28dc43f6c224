// "Links drehen" and "Rechts drehen": the picture turns by a quarter, the working marks with it.
import { turnMarks } from '../../model/index.js';
import { releaseSurface, turnedSurface } from '../../media/index.js';
import { editorState, drawingCanvas } from './state.js';
import { renderEditor } from './render.js';
import { abandonMark } from './drawing.js';
import { fitCanvas } from './fit.js';

/** @typedef {import('./state.js').Mark} Mark */

/**
 * The marks that turning started from and the quarters turned since, so that the marks are
 * always turned from them in one go: four turns give back exactly the marks there were.
 * @type {{ marks: Mark[], quarters: number, result: Mark[] } | null}
 */
let since = null;

/** Forgets where turning started; called when the editor opens. */
export function resetTurning() {
  since = null;
}

/** @param {Mark[]} a @param {Mark[]} b */
const sameList = (a, b) => a.length === b.length && a.every((m, i) => m === b[i]);

/**
 * Turns the editor's picture, its marks and the keyboard cursor by a quarter.
 * @param {1 | -1} quarter
 */
export function turnPicture(quarter) {
  const base = editorState.base;
  const canvas = drawingCanvas();
  if (!editorState.editing || !base || !canvas) return;
  abandonMark();
  const turned = turnedSurface(base, quarter);
  releaseSurface(base);
  editorState.base = turned;
  canvas.width = turned.width;
  canvas.height = turned.height;

  if (!since || !sameList(since.result, editorState.marks)) since = { marks: editorState.marks.slice(), quarters: 0, result: [] };
  since.quarters += quarter;
  editorState.marks = turnMarks(since.marks, since.quarters);
  // Marks taken back lie where the picture was before the turn.
  editorState.undone = [];
  since.result = editorState.marks.slice();
  editorState.turn = (editorState.turn + quarter + 4) % 4;
  const { x, y } = editorState.cursor;
  editorState.cursor = quarter === 1 ? { x: 1 - y, y: x } : { x: y, y: 1 - x };
  fitCanvas();
  renderEditor();
}
