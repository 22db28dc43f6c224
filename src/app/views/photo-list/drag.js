// The one tile drag in progress: which item is dragged and which tile is highlighted.

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** Drag data type that marks a tile drag inside the window. */
export const TILE_DRAG_TYPE = 'application/x-merkalobilder';

/**
 * `item` is set from the drag start until the drag ends; `target` is the tile under the drag.
 * `onEnd` lets the window-wide drop handling hide its overlay when a drag is cut short.
 * @type {{ item: PhotoItem | null, target: HTMLElement | null, onEnd: (() => void) | null }}
 */
export const tileDrag = { item: null, target: null, onEnd: null };

/** The element a drag entered last, for `leavesWindow`. @type {EventTarget | null} */
let entered = null;
let tracking = false;

/** Notes, before any element sees it, where a drag enters; bound once at start. */
export function trackDragEnter() {
  if (tracking) return;
  tracking = true;
  window.addEventListener('dragenter', (event) => {
    entered = event.target;
  }, true);
}

/**
 * Whether a drag-leave event means that the drag left the window. A drag enters the new element
 * before it leaves the old one, and some web views (WebKitGTK) give a drag-leave no related
 * element even inside the window; so only leaving the element entered last, with no element
 * moved to, is leaving the window.
 * @param {DragEvent} event
 */
export function leavesWindow(event) {
  return !event.relatedTarget && event.target === entered;
}

/** @param {HTMLElement | null} tile */
export function setTarget(tile) {
  if (tileDrag.target === tile) return;
  tileDrag.target?.classList.remove('target');
  tileDrag.target = tile;
  tile?.classList.add('target');
}

/** Ends the drag state: no half opacity, no highlight. */
export function endDrag() {
  tileDrag.item?.tile?.classList.remove('dragging');
  setTarget(null);
  tileDrag.item = null;
  tileDrag.onEnd?.();
}

/**
 * Ends the drag state if it involves this item, before its tile goes away.
 * @param {PhotoItem} item
 */
export function endDragFor(item) {
  if (tileDrag.item === item || (item.tile && tileDrag.target === item.tile)) endDrag();
}
