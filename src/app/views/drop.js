// Window-wide drag and drop of files: files from outside become photos, the overlay shows while
// they are dragged. Tile drags belong to the photo list.
import { run, modalOpen, notify } from '../shell/index.js';
import { tileDrag, endDrag, leavesWindow, trackDragEnter } from './photo-list/drag.js';
import { addPhotos, ADDING, takeDroppedFiles } from '../flows/index.js';

export const NO_IMAGE_FILE = 'Keine Bilddatei übergeben. Bitte verwenden Sie „Fotos hinzufügen“.';

function overlay() {
  return document.getElementById('drop');
}

function hideOverlay() {
  const drop = overlay();
  if (drop) drop.hidden = true;
}

/**
 * Whether a drag carries files, or says it does (some desktops hand a file manager's drop over
 * only as a list of addresses).
 * @param {DragEvent} event
 */
export function hasFiles(event) {
  const transfer = event.dataTransfer;
  if (!transfer) return false;
  if (transfer.files && transfer.files.length > 0) return true;
  const types = Array.from(transfer.types ?? []);
  return types.includes('Files') || types.includes('text/uri-list');
}

/** Ends every drag highlight (dragged tile, destination) and hides the drop overlay. */
export function clearDrop() {
  endDrag();
  hideOverlay();
}

/** @param {DragEvent} event */
function onDragOver(event) {
  if (modalOpen() || !hasFiles(event)) return;
  // A tile drag can end without a drag-end event; it must not linger under a file drag.
  if (tileDrag.item) endDrag();
  const drop = overlay();
  if (drop) drop.hidden = false;
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
}

/** @param {DragEvent} event */
function onDrop(event) {
  if (!hasFiles(event)) {
    // A tile drop is the photo list's to finish; it runs after this, in the bubbling phase.
    hideOverlay();
    return;
  }
  clearDrop();
  if (modalOpen()) return;
  const files = Array.from(event.dataTransfer?.files ?? []);
  if (takeDroppedFiles(files)) return;
  if (files.length > 0) run(ADDING, () => addPhotos(files));
  else notify(NO_IMAGE_FILE, { persistent: true });
}

let bound = false;

/** Wires the window's drag and drop handling once at start. */
export function bindDrop() {
  if (bound) return;
  bound = true;
  trackDragEnter();
  tileDrag.onEnd = hideOverlay;
  // Before any element sees them: a file dropped anywhere is never opened as a new document.
  for (const type of ['dragenter', 'dragover', 'drop']) {
    window.addEventListener(type, (event) => event.preventDefault(), true);
  }
  window.addEventListener('dragover', onDragOver, true);
  window.addEventListener('drop', onDrop, true);
  window.addEventListener('dragleave', (event) => {
    if (leavesWindow(event)) hideOverlay();
  }, true);
  window.addEventListener('dragend', () => clearDrop(), true);
}
