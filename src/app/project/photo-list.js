// The photo list: numbering, moving (by keys and by tile drags), removal with undo, and the
// counters bound to it.
import { notify } from '../shell/notify.js';
import { modalOpen } from '../shell/run.js';
import { state, dispose } from './state.js';
import { createTile } from './tile.js';
import { outputOptions } from './options.js';
import { tileDrag, setTarget, endDrag, trackDragEnter, leavesWindow } from './drag.js';
import { badgeText, pageEstimate } from './labels.js';

/** @typedef {import('./photo-item.js').PhotoItem} PhotoItem */

/** The ordered list "Fotos in Seitenreihenfolge". */
export function listElement() {
  return document.getElementById('photo-list');
}

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/** Brings the photo count, the empty state, "PDF erstellen" and the page estimate up to date. */
export function syncCount() {
  const count = state.photos.length;
  const counter = byId('photo-count');
  if (counter) counter.textContent = String(count);
  const empty = byId('empty');
  if (empty) empty.hidden = count > 0;
  const instructions = byId('instructions');
  if (instructions) instructions.hidden = count === 0;
  const create = /** @type {HTMLButtonElement | null} */ (byId('pdf'));
  if (create) create.disabled = count === 0;
  const estimate = byId('page-estimate');
  if (estimate) estimate.textContent = pageEstimate(count, outputOptions().perPage);
}

/** Rewrites the number and all numbered labels of every tile, then the counters. */
export function renumber() {
  state.photos.forEach((item, index) => {
    const tile = item.tile;
    if (!tile) return;
    const n = index + 1;
    tile.querySelector('.number').textContent = badgeText(n);
    tile.setAttribute('aria-label', `Foto ${n}`);
    tile.querySelector('.preview').setAttribute('aria-label', `Foto ${n} verschieben`);
    tile.querySelector('.caption').setAttribute('aria-label', `Bildunterschrift Foto ${n}`);
    const remove = /** @type {HTMLElement} */ (tile.querySelector('.remove'));
    remove.title = `Foto ${n} entfernen`;
    remove.setAttribute('aria-label', `Foto ${n} entfernen`);
  });
  syncCount();
}

/** @param {string} text read out by screen readers */
function announce(text) {
  const region = byId('announcement');
  if (region) region.textContent = text;
}

/** @param {PhotoItem | undefined} item */
function previewOf(item) {
  return /** @type {HTMLElement | null} */ (item?.tile?.querySelector('.preview') ?? null);
}

/**
 * Moves an item to index `to`: forwards it lands behind the photo that held `to`,
 * backwards in front of it.
 * @param {PhotoItem} item
 * @param {number} to
 */
export function move(item, to) {
  const from = state.photos.indexOf(item);
  if (from < 0 || to === from || !Number.isInteger(to) || to < 0 || to >= state.photos.length) return;
  state.photos.splice(from, 1);
  state.photos.splice(to, 0, item);
  const list = listElement();
  if (list && item.tile) list.insertBefore(item.tile, state.photos[to + 1]?.tile ?? null);
  state.dirty = true;
  renumber();
  previewOf(item)?.focus({ preventScroll: true });
  item.tile?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  announce(`Foto von Position ${from + 1} nach ${to + 1} verschoben.`);
}

/**
 * Removes an item and offers to bring it back with "Rückgängig".
 * @param {PhotoItem} item
 */
export function removePhoto(item) {
  const i = state.photos.indexOf(item);
  if (i < 0) return;
  state.photos.splice(i, 1);
  dispose(item);
  state.dirty = true;
  renumber();
  const next = previewOf(state.photos[i] ?? state.photos[state.photos.length - 1]);
  if (next) next.focus({ preventScroll: true });
  else byId('add')?.focus({ preventScroll: true });
  notify(`Foto ${i + 1} entfernt.`, () => restorePhoto(item, i));
}

/**
 * Puts a removed item back at its old index with a new tile.
 * @param {PhotoItem} item
 * @param {number} i
 */
function restorePhoto(item, i) {
  if (state.photos.includes(item)) return;
  // Every change of the photo count dismisses the undo notice first, so i is still valid;
  // the clamp only guards the list against a broken index.
  const at = Math.min(i, state.photos.length);
  state.photos.splice(at, 0, item);
  const tile = createTile(item);
  listElement()?.insertBefore(tile, state.photos[at + 1]?.tile ?? null);
  renumber();
  const preview = previewOf(item);
  preview?.focus({ preventScroll: true });
  tile.scrollIntoView({ block: 'nearest', inline: 'nearest' });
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

/** Wires the list's window-wide parts once at start. */
export function bindPhotoList() {
  if (bound) return;
  bound = true;
  trackDragEnter();
  bindTileDrag();
  syncCount();
}
