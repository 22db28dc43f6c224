// Opening the editor on a photo, applying its marks, and letting go of everything on closing.
import { Picture, scaleImage, releaseSurface, thumbFrom } from '../../media/index.js';
import { run } from '../../shell/index.js';
import { state } from '../../model/index.js';
import { editorState, editorDialog, drawingCanvas, BASE_EDGE } from './state.js';
import { renderEditor, dropLayer } from './render.js';
import { fitCanvas } from './fit.js';
import { confirmLabel } from './drawing.js';
import { resetTurning } from './turn.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/**
 * The editor's picture: the upright, turned photo with its longer side at exactly 1920 pixels.
 * @param {PhotoItem} item
 */
async function basePicture(item) {
  const bitmap = await Picture.of(item).upright();
  try {
    return scaleImage(bitmap, BASE_EDGE, true);
  } finally {
    bitmap.close();
  }
}

/**
 * Prepares the editor for a photo behind the busy dialog, then shows it. Does nothing when
 * another task or dialog is in the way; a photo that cannot be decoded leaves everything as it was.
 * @param {PhotoItem} item
 */
export async function openEditor(item) {
  const dialog = editorDialog();
  const canvas = drawingCanvas();
  if (!dialog || !canvas || dialog.open) return;
  const prepared = await run('Foto öffnen …', async () => {
    const base = await basePicture(item);
    canvas.width = base.width;
    canvas.height = base.height;
    editorState.base = base;
    editorState.marks = Array.isArray(item.marks) ? item.marks.slice() : [];
    editorState.undone = [];
    editorState.start = null;
    editorState.pointer = null;
    editorState.cursor = { x: 0.5, y: 0.5 };
    editorState.keyboard = false;
    editorState.path = null;
    editorState.label = null;
    editorState.turn = item.turn;
    resetTurning();
    editorState.editing = item;
    const heading = document.getElementById('heading-editor');
    if (heading) heading.textContent = `Foto ${state.photos.indexOf(item) + 1} markieren`;
    renderEditor();
  });
  if (!prepared || editorState.editing !== item) {
    // Refused, or failed part-way: nothing may stay held.
    letGo();
    return;
  }
  try {
    dialog.showModal();
  } catch {
    letGo();
    return;
  }
  fitCanvas();
  canvas.focus();
  renderEditor();
}

/**
 * "Übernehmen": the working list replaces the photo's marks as a whole; a turned photo gets its
 * new turn and a thumbnail made from the editor's picture in the same step.
 */
export async function applyEditor() {
  const item = editorState.editing;
  const dialog = editorDialog();
  if (!item || !dialog || applying) return;
  // A mark still being drawn is not part of the result; a label with its text typed is.
  if (editorState.label) confirmLabel();
  const marks = editorState.marks;
  const turn = editorState.turn;
  if (turn !== item.turn && editorState.base) {
    applying = true;
    let thumb;
    try {
      thumb = await thumbFrom(editorState.base);
    } finally {
      applying = false;
    }
    // Closed meanwhile: nothing is applied.
    if (editorState.editing !== item) return;
    state.turnPhoto(item, { turn, thumb, marks });
  } else {
    state.setMarks(item, marks);
  }
  closeEditor();
}

/** "Übernehmen" is making the thumbnail of a turned photo. */
let applying = false;

/** Closes without applying ("Abbrechen", the close button), releasing everything at once. */
export function closeEditor() {
  editorDialog()?.close();
  letGo();
}

/**
 * However the dialog closes: no picture memory stays held between editing sessions, and what
 * was not applied is gone.
 */
export function letGo() {
  const canvas = drawingCanvas();
  if (editorState.pointer !== null) {
    try {
      canvas?.releasePointerCapture(editorState.pointer);
    } catch {
      // Already released.
    }
  }
  releaseSurface(editorState.base);
  editorState.base = null;
  dropLayer();
  editorState.editing = null;
  editorState.marks = [];
  editorState.undone = [];
  editorState.start = null;
  editorState.pointer = null;
  editorState.keyboard = false;
  editorState.path = null;
  editorState.label = null;
  const row = document.getElementById('label-row');
  if (row) row.hidden = true;
  if (canvas) {
    canvas.width = 1;
    canvas.height = 1;
  }
}
