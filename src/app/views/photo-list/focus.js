// Where the focus goes after a photo moved, left or came back.

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** @param {PhotoItem | undefined | null} item */
export function previewOf(item) {
  return /** @type {HTMLElement | null} */ (item?.tile?.querySelector('.preview') ?? null);
}

/**
 * Focuses the item's preview without scrolling, then brings the whole tile into view.
 * @param {PhotoItem} item
 */
export function focusPreview(item) {
  previewOf(item)?.focus({ preventScroll: true });
  item.tile?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

/**
 * After photos left the list: the preview of the photo now at `index`, or of the last photo,
 * or "Fotos hinzufügen" when the list is empty.
 * @param {PhotoItem[]} photos
 * @param {number} index
 */
export function focusAfterRemoval(photos, index) {
  const next = previewOf(photos[index] ?? photos[photos.length - 1]);
  if (next) next.focus({ preventScroll: true });
  else document.getElementById('add')?.focus({ preventScroll: true });
}
