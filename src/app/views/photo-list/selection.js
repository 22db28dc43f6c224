// Which photos are selected. The selection belongs to the window, not to the project: it is
// neither saved nor a step of the history. It holds listed photos only, keeps them through
// moves and edits, and starts empty again when photos are taken in or another project (a new
// one, an opened one, the example) takes this one's place.
import { state } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../../model/index.js').ProjectChange} ProjectChange */

/** @type {Set<PhotoItem>} */
const chosen = new Set();
/** The photo clicked last: the start of a range. @type {PhotoItem | null} */
let anchor = null;

/** The selected photos in list order. */
export function selectedPhotos() {
  return state.photos.filter((item) => chosen.has(item));
}

/** @param {PhotoItem} item */
export function isSelected(item) {
  return chosen.has(item);
}

export function selectionSize() {
  return chosen.size;
}

/** The photo a range starts from, while it is listed. */
export function rangeStart() {
  return anchor && state.photos.includes(anchor) ? anchor : null;
}

/**
 * Shows one photo's state on its tile: the tile's mark and its checkbox.
 * @param {PhotoItem} item
 */
export function showSelected(item) {
  const tile = item.tile;
  if (!tile) return;
  const on = chosen.has(item);
  tile.classList.toggle('selected', on);
  const box = /** @type {HTMLInputElement | null} */ (tile.querySelector('input.pick-box'));
  if (box && box.checked !== on) box.checked = on;
}

/** The bar above the list and the list's own state follow the number selected. */
function showCount() {
  const count = chosen.size;
  document.getElementById('photo-list')?.classList.toggle('selecting', count > 0);
  const bar = document.getElementById('selection-bar');
  if (bar) bar.hidden = count === 0;
  const instructions = document.getElementById('instructions');
  instructions?.classList.toggle('covered', count > 0);
  const text = document.getElementById('selection-count');
  const shown = count > 0 ? `${count} ausgewählt` : '';
  if (text && text.textContent !== shown) text.textContent = shown;
}

/**
 * Makes `items` the selection, or adds them to it with `add`.
 * @param {PhotoItem[]} items
 * @param {{ add?: boolean }} [how]
 */
export function select(items, how = {}) {
  const listed = new Set(state.photos);
  const next = new Set(items.filter((item) => listed.has(item)));
  const changed = [];
  if (!how.add) {
    for (const item of chosen) if (!next.has(item)) changed.push(item);
    for (const item of changed) chosen.delete(item);
  }
  for (const item of next) {
    if (chosen.has(item)) continue;
    chosen.add(item);
    changed.push(item);
  }
  for (const item of changed) showSelected(item);
  showCount();
}

/**
 * Selects one photo or takes it out of the selection; it becomes the start of a range.
 * @param {PhotoItem} item
 */
export function toggle(item) {
  if (!state.photos.includes(item)) return;
  if (chosen.has(item)) chosen.delete(item);
  else chosen.add(item);
  anchor = item;
  showSelected(item);
  showCount();
}

/**
 * Selects this photo alone; it becomes the start of a range.
 * @param {PhotoItem} item
 */
export function selectOnly(item) {
  anchor = item;
  select([item]);
}

/**
 * Selects the photos from the start of the range (or the first photo) to this one, in place of
 * the selection or added to it; the start stays.
 * @param {PhotoItem} item
 * @param {{ add?: boolean }} [how]
 */
export function selectRange(item, how = {}) {
  const photos = state.photos;
  const to = photos.indexOf(item);
  if (to < 0) return;
  const start = rangeStart();
  const from = start ? photos.indexOf(start) : to;
  if (!start) anchor = item;
  select(photos.slice(Math.min(from, to), Math.max(from, to) + 1), how);
}

export function selectAll() {
  select(state.photos);
}

export function clearSelection() {
  if (chosen.size === 0) return;
  select([]);
}

/** @param {ProjectChange} change */
function follow(change) {
  switch (change.kind) {
    case 'remove':
      if (change.item === anchor) anchor = null;
      if (chosen.delete(change.item)) showCount();
      break;
    case 'add':
      // Photos taken in (or taken in again by "Wiederholen"); not photos put back.
      if (change.cause !== 'undo' && state.lastStep()?.kind === 'add') {
        anchor = null;
        clearSelection();
      }
      break;
    case 'replace':
      anchor = null;
      chosen.clear();
      showCount();
      break;
  }
}

let bound = false;

/** Makes the selection follow the project; once at start, after the list itself. */
export function bindSelection() {
  if (bound) return;
  bound = true;
  state.subscribe(follow);
  showCount();
}
