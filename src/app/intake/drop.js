// Window-wide drag and drop: files from outside become photos, tiles move inside the list.
import { run } from '../shell/run.js';
import { notify } from '../shell/notify.js';
import { state, move, tileDrag, endDrag } from '../project/index.js';
import { setTarget } from '../project/drag.js';
import { addPhotos, ADDING } from './add-photos.js';

export const NO_IMAGE_FILE = 'Keine Bilddatei übergeben. Bitte verwenden Sie „Fotos hinzufügen“.';

function overlay() {
  return document.getElementById('drop');
}

function hideOverlay() {
  const drop = overlay();
  if (drop) drop.hidden = true;
}

function modalOpen() {
  try {
    return document.querySelector(':modal') !== null;
  } catch {
    return document.querySelector('dialog[open]') !== null;
  }
}

/** @param {EventTarget | null} target @returns {HTMLElement | null} */
function tileAt(target) {
  return target instanceof Element ? /** @type {HTMLElement | null} */ (target.closest('.tile')) : null;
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
  if (modalOpen()) return;
  const transfer = event.dataTransfer;
  if (hasFiles(event)) {
    // A tile drag can end without a drag-end event; it must not linger under a file drag.
    if (tileDrag.item) endDrag();
    const drop = overlay();
    if (drop) drop.hidden = false;
    if (transfer) transfer.dropEffect = 'copy';
    return;
  }
  if (tileDrag.item && transfer) {
    const tile = tileAt(event.target);
    if (tile !== tileDrag.target) setTarget(tile === tileDrag.item.tile ? null : tile);
    transfer.dropEffect = 'move';
  }
}

/** @param {DragEvent} event */
function onDrop(event) {
  const dragged = tileDrag.item;
  clearDrop();
  if (modalOpen()) return;
  const files = Array.from(event.dataTransfer?.files ?? []);
  if (files.length > 0) {
    run(ADDING, () => addPhotos(files));
    return;
  }
  if (hasFiles(event)) {
    notify(NO_IMAGE_FILE, null, true);
    return;
  }
  if (dragged) {
    const tile = tileAt(event.target);
    const to = tile ? state.photos.findIndex((item) => item.tile === tile) : -1;
    if (to >= 0) move(dragged, to);
  }
}

let bound = false;

/** Wires the window's drag and drop handling once at start. */
export function bindDrop() {
  if (bound) return;
  bound = true;
  tileDrag.onEnd = hideOverlay;
  // Before any element sees them: a file dropped anywhere is never opened as a new document.
  for (const type of ['dragenter', 'dragover', 'drop']) {
    window.addEventListener(type, (event) => event.preventDefault(), true);
  }
  window.addEventListener('dragover', onDragOver, true);
  window.addEventListener('drop', onDrop, true);
  window.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) hideOverlay();
  }, true);
  window.addEventListener('dragend', () => clearDrop(), true);
}
