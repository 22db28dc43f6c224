// The photo list: tiles, numbering, moving, removal, drags, the selection and its bar, and the
// counters bound to the list.
export { bindPhotoList, renumber, dispose, listElement } from './list-view.js';
export { createTile, tileHooks } from './tile.js';
export { move, removePhoto, removePhotos } from './commands.js';
export { selectedPhotos, select, clearSelection } from './selection.js';
export { openCaptionDialog } from './selection-bar.js';
export { syncCount } from './counters.js';
export { previewOf, focusPreview, focusAfterRemoval } from './focus.js';
export { tileDrag, TILE_DRAG_TYPE, endDrag, leavesWindow, trackDragEnter } from './drag.js';
