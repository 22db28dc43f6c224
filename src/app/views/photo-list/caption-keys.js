// From caption to caption by keyboard: Ctrl+Enter to the next photo's caption, Ctrl+Shift+Enter
// to the previous one; Ctrl+D in an empty caption takes the caption of the photo above.
import { state } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** @param {PhotoItem | undefined} item @returns {HTMLTextAreaElement | null} */
function captionOf(item) {
  return /** @type {HTMLTextAreaElement | null} */ (item?.tile?.querySelector('textarea.caption') ?? null);
}

/**
 * Focuses a caption with the caret at its end, scrolled into view.
 * @param {HTMLTextAreaElement} field
 */
export function focusCaption(field) {
  field.focus({ preventScroll: true });
  field.setSelectionRange(field.value.length, field.value.length);
  field.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

/**
 * Writes `text` into the field as typing would, so that the field's own undo and the caption's
 * step of this visit both take it.
 * @param {HTMLTextAreaElement} field
 * @param {string} text
 */
function typeInto(field, text) {
  field.setSelectionRange(0, field.value.length);
  // execCommand keeps the field's own undo; where it is missing the text is set as input.
  if (!document.execCommand('insertText', false, text)) {
    field.setRangeText(text, 0, field.value.length, 'end');
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
}

/** @param {KeyboardEvent} event */
function onKey(event) {
  const field = event.target;
  if (!(field instanceof HTMLTextAreaElement) || !field.classList.contains('caption')) return;
  if (event.defaultPrevented || event.altKey || !(event.ctrlKey || event.metaKey)) return;
  const photos = state.photos;
  const at = photos.findIndex((item) => item.tile === field.closest('.tile'));
  if (at < 0) return;
  if (event.key === 'Enter') {
    event.preventDefault();
    const next = captionOf(photos[at + (event.shiftKey ? -1 : 1)]);
    if (next) focusCaption(next);
  } else if (event.key.toLowerCase() === 'd' && !event.shiftKey) {
    event.preventDefault();
    const above = photos[at - 1]?.caption ?? '';
    if (field.value === '' && above !== '') typeInto(field, above);
  }
}

/** Wires the keys for every caption of the list, present and to come; once at start. */
export function bindCaptionKeys() {
  document.getElementById('photo-list')?.addEventListener('keydown', onKey);
}
