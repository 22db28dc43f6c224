// The photo list: tiles, numbering, moving, removal, drags and the counters bound to the list.
export { bindPhotoList, renumber, dispose, listElement } from './list-view.js';
export { createTile, tileHooks } from './tile.js';
export { move, removePhoto } from './commands.js';
export { syncCount } from './counters.js';
export { previewOf, focusPreview, focusAfterRemoval } from './focus.js';
export { tileDrag, TILE_DRAG_TYPE, endDrag, leavesWindow, trackDragEnter } from './drag.js';
