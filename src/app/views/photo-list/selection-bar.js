// The bar above the list while photos are selected: "Bildunterschrift setzen" with its dialog,
// "Ausgewählte entfernen" and "Auswahl aufheben". Like the tiles' own buttons they do nothing
// behind a modal dialog or while a task runs.
import { running, modalOpen, announce } from '../../shell/index.js';
import { state, clampCaption } from '../../model/index.js';
import { captionsFor } from '../undo/describe.js';
import { removePhotos } from './commands.js';
import { selectedPhotos } from './selection.js';
import { dropSelection } from './selection-input.js';
import { showCaptionLength } from './tile.js';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/** The photos the dialog was opened for, in list order, while it is open. @type {import('../../model/photo-item.js').PhotoItem[]} */
let forPhotos = [];

function dialogParts() {
  return {
    dialog: /** @type {HTMLDialogElement} */ (byId('caption-dialog')),
    heading: /** @type {HTMLElement} */ (byId('heading-caption-dialog')),
    field: /** @type {HTMLTextAreaElement} */ (byId('caption-dialog-text')),
    counter: /** @type {HTMLElement} */ (byId('caption-dialog-count')),
  };
}

/**
 * "Bildunterschrift setzen": the dialog "Bildunterschrift für 3 Fotos" with one caption field,
 * holding the caption the photos share, if they all have the same one.
 */
export function openCaptionDialog() {
  const photos = selectedPhotos();
  const { dialog, heading, field, counter } = dialogParts();
  if (photos.length === 0 || running || modalOpen() || !dialog) return;
  forPhotos = photos;
  heading.textContent = captionsFor(photos.length);
  const shared = photos.every((item) => item.caption === photos[0].caption) ? photos[0].caption : '';
  field.value = shared;
  showCaptionLength(field, counter);
  dialog.returnValue = '';
  dialog.showModal();
  field.focus();
  field.setSelectionRange(shared.length, shared.length);
}

/** "Übernehmen": the caption for every photo of the dialog, one step to undo. */
function applyCaption() {
  const { dialog, field } = dialogParts();
  const photos = forPhotos.filter((item) => state.photos.includes(item));
  const count = photos.length && state.setCaptions(photos, field.value);
  dialog.close('apply');
  if (count) announce(`${captionsFor(count)} gesetzt.`);
}

/** Wires the bar's buttons and the dialog; once at start. */
export function bindSelectionBar() {
  byId('caption-selected')?.addEventListener('click', openCaptionDialog);
  byId('remove-selected')?.addEventListener('click', () => {
    if (running || modalOpen()) return;
    removePhotos(selectedPhotos());
  });
  byId('clear-selection')?.addEventListener('click', () => dropSelection());

  const { dialog, field, counter } = dialogParts();
  if (!dialog) return;
  byId('caption-dialog-cancel')?.addEventListener('click', () => dialog.close('cancel'));
  byId('caption-dialog-apply')?.addEventListener('click', applyCaption);
  field.addEventListener('input', () => {
    // As in a tile: the field's own limit may count line breaks differently.
    const text = clampCaption(field.value);
    if (text !== field.value) field.value = text;
    showCaptionLength(field, counter);
  });
  dialog.addEventListener('close', () => {
    forPhotos = [];
    // Back to the button that opened it, while the selection is still there.
    const opener = /** @type {HTMLButtonElement | null} */ (byId('caption-selected'));
    if (opener && !byId('selection-bar')?.hidden) opener.focus({ preventScroll: true });
  });
}
