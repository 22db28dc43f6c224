// "2 Fotos ohne Bildunterschrift" above "PDF erstellen": how many photos still lack a caption, as
// a button that goes to the next of them. Only a hint: the report is made as it is.
import { state } from '../../model/index.js';
import { focusCaption } from '../photo-list/caption-keys.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** @param {PhotoItem} item */
const uncaptioned = (item) => item.caption.trim() === '';

/** @param {number} count */
export function uncaptionedText(count) {
  return `${count} ${count === 1 ? 'Foto' : 'Fotos'} ohne Bildunterschrift`;
}

/** The photo whose caption had the focus last; the button goes on from there. @type {PhotoItem | null} */
let last = null;

function button() {
  return /** @type {HTMLButtonElement | null} */ (document.getElementById('uncaptioned'));
}

/** Shows the count, or nothing when every photo has a caption. */
function show() {
  const element = button();
  if (!element) return;
  const count = state.photos.filter(uncaptioned).length;
  element.hidden = count === 0;
  const label = count ? uncaptionedText(count) : '';
  // The icon stays; only the text behind it changes.
  const text = [...element.childNodes].find((node) => node.nodeType === Node.TEXT_NODE);
  if (text) {
    if (text.textContent !== label) text.textContent = label;
  } else {
    element.append(label);
  }
}

/** Focuses the first caption without text after the one visited last, from the top again. */
function goToNext() {
  const photos = state.photos;
  const from = last ? photos.indexOf(last) : -1;
  const order = [...photos.slice(from + 1), ...photos.slice(0, from + 1)];
  const next = order.find(uncaptioned);
  const field = /** @type {HTMLTextAreaElement | null} */ (next?.tile?.querySelector('textarea.caption') ?? null);
  if (field) focusCaption(field);
}

/** Wires the button and makes it follow the project; once at start. */
export function bindUncaptioned() {
  button()?.addEventListener('click', goToNext);
  document.getElementById('photo-list')?.addEventListener('focusin', (event) => {
    const tile = event.target instanceof HTMLTextAreaElement && event.target.classList.contains('caption') ? event.target.closest('.tile') : null;
    if (tile) last = state.photos.find((item) => item.tile === tile) ?? last;
  });
  state.subscribe((change) => {
    if (['add', 'remove', 'caption', 'replace'].includes(change.kind)) show();
  });
  show();
}
