// "Fotos" beside the plan: a listbox of the project's photos (number, thumbnail, caption) that
// chooses the photo whose position the plan's clicks and keys set.
import { state } from '../../model/index.js';
import { draft, photoNumber } from './state.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

export const photoChoice = () => /** @type {HTMLElement | null} */ (document.getElementById('plan-photos'));

/** @type {WeakMap<Element, PhotoItem>} */
const itemOf = new WeakMap();

/** @param {PhotoItem} item */
const optionId = (item) => `plan-photo-${photoNumber(item)}`;

/**
 * Where the photo's position lies, as its option says it.
 * @param {PhotoItem} item
 */
function placeText(item) {
  const position = draft.positions.get(item);
  if (!position) return '';
  return position.plan === draft.shown ? 'Auf diesem Plan' : `Auf Plan ${position.plan.name}`;
}

/**
 * @param {PhotoItem} item
 * @returns {HTMLLIElement}
 */
function option(item) {
  const li = document.createElement('li');
  li.setAttribute('role', 'option');
  li.className = 'plan-photo';
  li.id = optionId(item);
  itemOf.set(li, item);
  const number = document.createElement('span');
  number.className = 'plan-photo-number';
  number.textContent = String(photoNumber(item));
  const img = document.createElement('img');
  img.className = 'plan-photo-thumb';
  img.alt = '';
  img.loading = 'lazy';
  img.decoding = 'async';
  img.draggable = false;
  if (item.url) img.src = item.url;
  const text = document.createElement('span');
  text.className = 'plan-photo-text';
  const caption = document.createElement('span');
  caption.className = 'plan-photo-caption';
  caption.textContent = item.caption || 'Ohne Bildunterschrift';
  caption.classList.toggle('none', !item.caption);
  // The list is narrow: the whole caption under the pointer.
  if (item.caption) caption.title = item.caption;
  const place = document.createElement('span');
  place.className = 'plan-photo-place';
  text.append(caption, place);
  li.append(number, img, text);
  return li;
}

/** Shows which photo is chosen and where each one lies; the chosen one is scrolled into view. */
export function showChoice() {
  const list = photoChoice();
  if (!list) return;
  for (const li of list.children) {
    const item = itemOf.get(li);
    if (!item) continue;
    const chosen = item === draft.chosen;
    // Only what changed is written: a long list stays quick to update.
    if (li.getAttribute('aria-selected') !== String(chosen)) li.setAttribute('aria-selected', String(chosen));
    const position = draft.positions.get(item);
    li.classList.toggle('here', Boolean(position && position.plan === draft.shown));
    const place = /** @type {HTMLElement} */ (li.querySelector('.plan-photo-place'));
    const text = placeText(item);
    if (place.textContent !== text) place.textContent = text;
    if (chosen) {
      list.setAttribute('aria-activedescendant', li.id);
      li.scrollIntoView({ block: 'nearest' });
    }
  }
  if (!draft.chosen) list.removeAttribute('aria-activedescendant');
}

/** Fills the list with the project's photos in their order. */
export function fillChoice() {
  const list = photoChoice();
  if (!list) return;
  list.replaceChildren(...state.photos.map(option));
  const empty = document.getElementById('plan-photos-empty');
  if (empty) empty.hidden = state.photos.length > 0;
  showChoice();
}

/** Empties the list; the dialog has closed. */
export function clearChoice() {
  photoChoice()?.replaceChildren();
}

/**
 * A click on an option, or Up, Down, Home and End in the list, choose a photo.
 * @param {(item: PhotoItem) => void} choose
 */
export function bindPhotoChoice(choose) {
  const list = photoChoice();
  if (!list) return;
  list.addEventListener('click', (event) => {
    const li = /** @type {Element} */ (event.target).closest?.('[role="option"]');
    const item = li && itemOf.get(li);
    if (item) choose(item);
  });
  list.addEventListener('keydown', (event) => {
    const photos = state.photos;
    if (photos.length === 0) return;
    const at = draft.chosen ? photos.indexOf(draft.chosen) : -1;
    /** @type {Record<string, number>} */
    const targets = { ArrowUp: at - 1, ArrowDown: at + 1, Home: 0, End: photos.length - 1, PageUp: at - 8, PageDown: at + 8 };
    if (!(event.key in targets) || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const to = Math.max(0, Math.min(photos.length - 1, at < 0 ? 0 : targets[event.key]));
    choose(photos[to]);
  });
}
