// The one open project and the operation that swaps a whole new one in.
import { syncOptions } from './options.js';
import { createTile } from './tile.js';
import { renumber, listElement } from './photo-list.js';
import { endDragFor } from './drag.js';

/** @typedef {import('./photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('./photo-item.js').ProjectData} ProjectData */

/**
 * The project state, one instance for the window's lifetime.
 * @type {{ photos: PhotoItem[], logo: any, dirty: boolean, demo: boolean }}
 */
export const state = { photos: [], logo: null, dirty: false, demo: false };

/**
 * Steps other parts of the window add to `replaceProject`: showing the project data and logo
 * (right after the new photos are taken over) and writing the local memory (after renumbering).
 * @type {{ showHeader: ((data: ProjectData, image: any) => void) | null, remember: (() => void) | null }}
 */
export const projectHooks = { showHeader: null, remember: null };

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
    }
    tile.remove();
  }
  if (item.url) URL.revokeObjectURL(item.url);
  item.url = '';
  item.tile = null;
}

/**
 * Replaces the whole project. Callers have validated everything, so this cannot fail.
 * @param {ProjectData} data the four header fields plus `perPage` and `quality`
 * @param {PhotoItem[]} batch new items, tiles not yet built
 * @param {any} image the new logo, or null
 * @param {boolean} isExample
 */
export function replaceProject(data, batch, image, isExample) {
  for (const item of state.photos) dispose(item);
  state.photos = [...batch];
  state.demo = Boolean(isExample);
  state.dirty = false;
  state.logo = image ?? null;
  projectHooks.showHeader?.(data, image ?? null);
  syncOptions(data);
  const list = listElement();
  if (list) list.replaceChildren(...state.photos.map((item) => createTile(item)));
  renumber();
  projectHooks.remember?.();
  const workspace = document.getElementById('workspace');
  if (workspace) {
    workspace.scrollTop = 0;
    // In a narrow window the whole page scrolls instead: bring the workspace's top back.
    if (workspace.getBoundingClientRect().top < 0) workspace.scrollIntoView({ block: 'start', inline: 'nearest' });
  }
}
