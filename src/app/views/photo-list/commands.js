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
