// Moving and removing photos as the user asks for it: the change goes to the model, the focus,
// the announcement and the undo notice are the command's.
import { notify, announce } from '../../shell/index.js';
import { state } from '../../model/index.js';
import { focusPreview, focusAfterRemoval } from './focus.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/**
 * Moves an item to index `to`: forwards it lands behind the photo that held `to`,
 * backwards in front of it.
 * @param {PhotoItem} item
 * @param {number} to
 */
export function move(item, to) {
  const from = state.photos.indexOf(item);
  if (!state.move(item, to)) return;
  focusPreview(item);
  announce(`Foto von Position ${from + 1} nach ${to + 1} verschoben.`);
}

/**
 * Removes an item and offers to bring it back with "Rückgängig".
 * @param {PhotoItem} item
 */
export function removePhoto(item) {
  const i = state.remove(item);
  if (i < 0) return;
  const step = state.lastStep();
  focusAfterRemoval(state.photos, i);
  notify(`Foto ${i + 1} entfernt.`, { undo: () => restorePhoto(item, i, step) });
}

/**
 * Removes several photos as one step and offers to bring them all back with "Rückgängig"; one
 * photo is removed as `removePhoto` removes it.
 * @param {PhotoItem[]} items
 */
export function removePhotos(items) {
  if (items.length === 1) {
    removePhoto(items[0]);
    return;
  }
  const removed = state.removeSeveral(items);
  if (removed.length === 0) return;
  const step = state.lastStep();
  focusAfterRemoval(state.photos, removed[0].at);
  notify(`${removed.length} Fotos entfernt.`, { undo: () => restorePhotos(removed, step) });
}

/**
 * "Rückgängig" of the notice for several photos, as `restorePhoto` for one.
 * @param {{ item: PhotoItem, at: number }[]} removed
 * @param {unknown} step
 */
function restorePhotos(removed, step) {
  if (removed.some(({ item }) => state.photos.includes(item))) return;
  if (state.lastStep() === step) state.undo();
  else state.restoreSeveral(removed);
  focusPreview(removed[0].item);
}

/**
 * "Rückgängig" of the notice: while the removal is the last step, it is undone; after other
 * steps (moves do not withdraw the notice) the item comes back at its old index as a new step.
 * @param {PhotoItem} item
 * @param {number} i
 * @param {unknown} step
 */
function restorePhoto(item, i, step) {
  if (state.photos.includes(item)) return;
  if (state.lastStep() === step) state.undo();
  else state.restore(item, i);
  focusPreview(item);
}
