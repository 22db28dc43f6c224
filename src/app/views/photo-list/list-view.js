// The photo list as a view of the model: tiles come and go, move and renumber as the photos do;
// a caption or marks change touches only its own tile. Also the window-wide tile drags.
import { drawPreview } from '../../formats/index.js';
import { modalOpen } from '../../shell/index.js';
import { state, badgeText } from '../../model/index.js';
import { createTile, showThumb, showPlace, numberTile, releaseCopy, refreshCopies, showCaptionCount } from './tile.js';
import { move } from './commands.js';
import { syncCount } from './counters.js';
import { bindSortButton } from './sort.js';
import { bindCaptionKeys } from './caption-keys.js';
import { tileDrag, setTarget, endDrag, endDragFor, trackDragEnter, leavesWindow } from './drag.js';
import { bindSelection } from './selection.js';
import { bindSelectionKeys } from './selection-input.js';
import { bindSelectionBar } from './selection-bar.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../../model/index.js').ProjectChange} ProjectChange */

/** The ordered list "Fotos in Seitenreihenfolge". */
export function listElement() {
  return document.getElementById('photo-list');
}

/**
 * Takes an item's tile down and releases its display handle; the image data stay with the item.
 * @param {PhotoItem} item
 */
export function dispose(item) {
  endDragFor(item);
  const tile = item.tile;
  if (tile) {
    const img = tile.querySelector('img');
    if (img) {
      img.onload = null;
      img.removeAttribute('src');
      releaseCopy(img);
    }
    tile.remove();
  }
  if (item.url) URL.revokeObjectURL(item.url);
  item.url = '';
  item.tile = null;
}

/**
 * Rewrites the numbered texts of the tiles from index `start` on, then the counters.
 * @param {number} [start]
 * @param {number} [end] index after the last tile to rewrite
 */
export function renumber(start = 0, end = state.photos.length) {
  const photos = state.photos;
  for (let index = Math.max(0, start); index < Math.min(end, photos.length); index += 1) {
    const tile = photos[index].tile;
    if (tile) numberTile(tile, index + 1, badgeText(index + 1));
  }
  syncCount();
}

/** Puts the item's tile at its place in the list. @param {PhotoItem} item @param {number} at */
function placeTile(item, at) {
  const list = listElement();
  if (list && item.tile) list.insertBefore(item.tile, state.photos[at + 1]?.tile ?? null);
}

/**
 * Puts every tile at its photo's place after the order changed as a whole; a tile already in
 * place is not touched. A part of a moved tile that had the focus gets it back.
 */
function placeAll() {
  const list = listElement();
  if (!list) return;
  const focused = document.activeElement;
  let next = list.firstElementChild;
  for (const item of state.photos) {
    const tile = item.tile;
    if (!tile) continue;
    if (tile === next) next = tile.nextElementSibling;
    else list.insertBefore(tile, next);
  }
  if (focused instanceof HTMLElement && focused !== document.activeElement && list.contains(focused)) focused.focus({ preventScroll: true });
}

/** Scrolls the workspace back to its top. */
function scrollToTop() {
  const workspace = document.getElementById('workspace');
  if (!workspace) return;
  workspace.scrollTop = 0;
  // In a narrow window the whole page scrolls instead: bring the workspace's top back.
  if (workspace.getBoundingClientRect().top < 0) workspace.scrollIntoView({ block: 'start', inline: 'nearest' });
}

/** @param {ProjectChange} change */
function follow(change) {
  switch (change.kind) {
    case 'add':
      createTile(change.item);
      placeTile(change.item, change.at);
      // Appended photos leave the numbers before them as they are.
      renumber(change.at);
      break;
    case 'remove':
      dispose(change.item);
      renumber(change.at);
      break;
    case 'move':
      placeTile(change.item, change.to);
      renumber(Math.min(change.from, change.to), Math.max(change.from, change.to) + 1);
      break;
    case 'order':
      placeAll();
      renumber();
      break;
    case 'caption': {
      const field = /** @type {HTMLTextAreaElement | null} */ (change.item.tile?.querySelector('.caption') ?? null);
      if (field && field.value !== change.item.caption) field.value = change.item.caption;
      if (change.item.tile) showCaptionCount(change.item.tile);
      break;
    }
    case 'marks':
      if (change.item.tile) drawPreview(change.item);
      break;
    case 'turn':
      showThumb(change.item);
      break;
    // The project data and the logo set the header's height, and so the index's pages; each
    // plan with a photo on it adds a page, and a tile names the plan its photo is on.
    case 'plans':
      for (const item of state.photos) showPlace(item);
      syncCount();
      break;
    case 'options':
    case 'preset':
    case 'field':
    case 'logo':
      syncCount();
      break;
    case 'replace': {
      for (const item of change.previous) dispose(item);
      listElement()?.replaceChildren(...state.photos.map((item) => createTile(item)));
      renumber();
      scrollToTop();
      break;
    }
  }
}

/** @param {EventTarget | null} target @returns {HTMLElement | null} */
function tileAt(target) {
  return target instanceof Element ? /** @type {HTMLElement | null} */ (target.closest('.tile')) : null;
}

/**
 * Tile drags, from anywhere in the window: the tile under the pointer is the destination
 * (none over the dragged tile itself or outside every tile), and a drop there moves the photo.
 */
function bindTileDrag() {
  document.addEventListener('dragover', (event) => {
    if (!tileDrag.item) return;
    event.preventDefault();
    const tile = tileAt(event.target);
    setTarget(tile === tileDrag.item.tile ? null : tile);
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
  });
  document.addEventListener('dragleave', (event) => {
    if (tileDrag.item && leavesWindow(event)) setTarget(null);
  });
  document.addEventListener('drop', (event) => {
    const dragged = tileDrag.item;
    if (!dragged) return;
    event.preventDefault();
    endDrag();
    if (modalOpen()) return;
    const tile = tileAt(event.target);
    const to = tile ? state.photos.findIndex((item) => item.tile === tile) : -1;
    if (to >= 0) move(dragged, to);
  });
}

let bound = false;

/** Makes the list follow the model and wires its window-wide parts; once at start. */
export function bindPhotoList() {
  if (bound) return;
  bound = true;
  state.subscribe(follow);
  let resizing = false;
  window.addEventListener('resize', () => {
    if (resizing) return;
    resizing = true;
    requestAnimationFrame(() => {
      resizing = false;
      refreshCopies(state.photos);
    });
  });
  trackDragEnter();
  bindTileDrag();
  bindSelection();
  bindSelectionKeys();
  bindSelectionBar();
  bindSortButton();
  bindCaptionKeys();
  syncCount();
}
