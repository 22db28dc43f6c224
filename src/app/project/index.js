// The project model and photo list, as the rest of the window uses them.
import { bindOptions } from './options.js';
import { bindPhotoList } from './photo-list.js';

export * from './limits.js';
export { state, replaceProject, dispose, projectHooks } from './state.js';
export { createTile, tileHooks } from './tile.js';
export { badgeText, pageEstimate, displayDate, clampCaption } from './labels.js';
export { renumber, move, removePhoto, syncCount, listElement } from './photo-list.js';
export { outputOptions, syncOptions, QUALITIES } from './options.js';
export { tileDrag, TILE_DRAG_TYPE, endDrag, leavesWindow, trackDragEnter } from './drag.js';

/** Wires the list and the output options; called once at start, after the icons are in place. */
export function bindProject() {
  bindOptions();
  bindPhotoList();
}
