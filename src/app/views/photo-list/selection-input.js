// Selecting by pointer and keyboard. On a tile: a click selects that photo alone, Ctrl+click
// adds or takes it out, Shift+click selects the range from the photo clicked last (with Ctrl,
// adds it); its checkbox adds or takes out one photo (with Shift, adds the range); Space on the
// focused preview adds or takes out, Shift+Space adds the range. A click on the caption or on a
// button of the tile keeps its own meaning and leaves the selection alone. In the list, outside
// text fields, Ctrl+A selects every photo and Esc clears the selection.
import { running, modalOpen, announce } from '../../shell/index.js';
import { inTextField } from '../frame/shortcuts.js';
import { toggle, selectOnly, selectRange, selectAll, clearSelection, selectionSize, rangeStart, selectedPhotos } from './selection.js';
import { previewOf } from './focus.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** Controls of a tile whose click means something of its own. */
const OWN_MEANING = 'textarea, button, input, select, a, [contenteditable]';

/**
 * Wires one tile's clicks, its checkbox and Space on its preview.
 * @param {PhotoItem} item
 * @param {HTMLElement} tile
 * @param {HTMLElement} preview
 * @param {HTMLInputElement} box the checkbox "Foto N auswählen"
 */
export function bindTileSelection(item, tile, preview, box) {
  box.addEventListener('click', (event) => {
    // The box shows the selection's answer, not its own toggled state.
    if (event.shiftKey) selectRange(item, { add: true });
    else toggle(item);
  });
  tile.addEventListener('click', (event) => {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element) || target.closest(OWN_MEANING)) return;
    if (event.shiftKey) selectRange(item, { add: event.ctrlKey || event.metaKey });
    else if (event.ctrlKey || event.metaKey) toggle(item);
    else selectOnly(item);
  });
  preview.addEventListener('keydown', (event) => {
    if (event.key !== ' ' || event.target !== preview || event.ctrlKey || event.altKey || event.metaKey) return;
    // Space would scroll the list.
    event.preventDefault();
    if (event.shiftKey) selectRange(item, { add: true });
    else toggle(item);
    announceCount();
  });
}

/** @param {EventTarget | null} target */
function inList(target) {
  if (target === document.body || target === document.documentElement) return true;
  return target instanceof Element && target.closest('#workspace') !== null;
}

/** What the keys did, for a screen reader; a click is heard from the checkbox itself. */
function announceCount() {
  const count = selectionSize();
  announce(count > 0 ? `${count} ausgewählt` : 'Auswahl aufgehoben.');
}

/**
 * Clears the selection ("Auswahl aufheben", Esc). The focus, when it was in the bar that now
 * goes away, moves to the preview of the photo clicked last, or of the first one selected.
 */
export function dropSelection() {
  const fromBar = document.activeElement?.closest('#selection-bar') != null;
  const first = selectedPhotos()[0];
  const start = rangeStart();
  clearSelection();
  if (fromBar) previewOf(start ?? first)?.focus({ preventScroll: true });
}

/** @param {KeyboardEvent} event */
function onKeyDown(event) {
  if (event.defaultPrevented || event.altKey || running || modalOpen()) return;
  if (!inList(event.target) || inTextField(event.target)) return;
  if (event.key === 'Escape' && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
    if (selectionSize() === 0) return;
    event.preventDefault();
    dropSelection();
    announceCount();
    return;
  }
  if (event.key.toLowerCase() === 'a' && (event.ctrlKey || event.metaKey) && !event.shiftKey) {
    // Not the page's text: the photos.
    event.preventDefault();
    selectAll();
    announceCount();
  }
}

let bound = false;

/** The window-wide keys of the selection; once at start. */
export function bindSelectionKeys() {
  if (bound) return;
  bound = true;
  document.addEventListener('keydown', onKeyDown);
}
