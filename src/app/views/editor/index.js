// The marking editor: a modal dialog in which marks are drawn on one photo.
import { tileHooks } from '../photo-list/tile.js';
import { editorDialog, drawingCanvas } from './state.js';
import { renderEditor } from './render.js';
import { undoMark, confirmLabel } from './drawing.js';
import { bindPointer } from './pointer.js';
import { bindCanvasKeys, bindDialogKeys } from './keyboard.js';
import { openEditor, applyEditor, closeEditor, letGo } from './open.js';
import { watchArea } from './fit.js';
import { turnPicture } from './turn.js';
import { showToolHelp } from './tool-help.js';

// The window's script re-exports these for the tests that drive the editor.
export { editorState } from './state.js';
export { renderEditor } from './render.js';
export { applyEditor } from './open.js';

/** Wires the editor's controls and lets "Markieren" open it; called once at start. */
export function bindEditor() {
  const dialog = editorDialog();
  const canvas = drawingCanvas();
  const undo = /** @type {HTMLButtonElement | null} */ (document.getElementById('undo'));
  if (!dialog || !canvas || !undo) return;

  bindPointer(canvas);
  bindCanvasKeys(canvas);
  bindDialogKeys(dialog, undo);
  watchArea();

  undo.addEventListener('click', undoMark);
  // The shape or colour of a mark being drawn follows the choice at once.
  for (const input of dialog.querySelectorAll('input[type="radio"]')) {
    input.addEventListener('change', renderEditor);
  }
  for (const input of dialog.querySelectorAll('input[name="shape"]')) input.addEventListener('change', showToolHelp);
  showToolHelp();
  const field = /** @type {HTMLInputElement | null} */ (document.getElementById('label-text'));
  field?.addEventListener('input', renderEditor);
  field?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    confirmLabel();
  });
  document.getElementById('apply')?.addEventListener('click', () => {
    void applyEditor();
  });
  document.getElementById('turn-left')?.addEventListener('click', () => turnPicture(-1));
  document.getElementById('turn-right')?.addEventListener('click', () => turnPicture(1));
  for (const id of ['cancel-editor', 'close-editor']) {
    document.getElementById(id)?.addEventListener('click', closeEditor);
  }
  // Esc: unless it only dropped a mark being drawn, the dialog closes now; release at once.
  dialog.addEventListener('cancel', (event) => {
    if (!event.defaultPrevented) letGo();
  });
  // Any other way the dialog closes; the event comes later, by when it may be open again.
  dialog.addEventListener('close', () => {
    if (!dialog.open) letGo();
  });

  tileHooks.openEditor = (item) => {
    void openEditor(item);
  };
}
