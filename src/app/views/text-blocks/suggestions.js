// Ctrl+Space in any caption field opens the list "Textbausteine" under it, filtered by the word
// before the caret: arrows choose, Enter puts the block in place of that word, Esc closes. The
// field stays focused and is the list's combobox, so screen readers follow the chosen option.
// Bound once on the document, so it serves caption fields made at any time.
import { MAX_CAPTION, matchingBlocks, wordStart } from '../../model/index.js';
import { textBlocks } from './memory.js';

export const NO_BLOCKS = 'Noch keine Textbausteine. Legen Sie sie über „Textbausteine“ an.';
export const NO_MATCH = 'Kein passender Textbaustein.';
export const TOO_LONG = `Passt nicht: Die Bildunterschrift hätte mehr als ${MAX_CAPTION} Zeichen.`;

const POPUP_ID = 'text-block-popup';
const LIST_ID = 'text-block-options';

/**
 * @typedef {object} Open
 * @property {HTMLTextAreaElement} field
 * @property {HTMLElement} popup
 * @property {string[]} shown
 * @property {number} active index into `shown`, or -1
 */

/** @type {Open | null} */
let open = null;

/** @param {EventTarget | null} target */
function captionField(target) {
  return target instanceof HTMLTextAreaElement && target.matches('textarea.caption') ? target : null;
}

/** The popup, made once: a heading, the listbox and a line for what did not work. */
function popup() {
  let box = document.getElementById(POPUP_ID);
  if (box) return box;
  box = document.createElement('div');
  box.id = POPUP_ID;
  box.className = 'text-block-popup';
  box.hidden = true;
  box.innerHTML = `<p class="text-block-popup-title" id="${LIST_ID}-title" aria-hidden="true">Textbausteine</p>
<ul id="${LIST_ID}" class="text-block-options" role="listbox" aria-label="Textbausteine"></ul>
<p class="text-block-popup-note" role="status"></p>`;
  // A press on the list must not take the focus from the field.
  box.addEventListener('mousedown', (event) => event.preventDefault());
  box.addEventListener('click', (event) => {
    const option = /** @type {Element} */ (event.target).closest?.('[role="option"]');
    if (!option || !open) return;
    choose(Number(/** @type {HTMLElement} */ (option).dataset.index));
    insert();
  });
  return box;
}

/** Places the popup under the field, or above it where the window ends below. */
function place() {
  if (!open) return;
  const { field, popup: box } = open;
  const rect = field.getBoundingClientRect();
  const width = Math.min(Math.max(rect.width, 300), innerWidth - 16);
  box.style.width = `${width}px`;
  box.style.left = `${Math.max(8, Math.min(rect.left, innerWidth - width - 8))}px`;
  const height = box.offsetHeight;
  const below = rect.bottom + 4;
  box.style.top = `${below + height > innerHeight - 8 && rect.top - 4 - height >= 8 ? rect.top - 4 - height : below}px`;
}

/**
 * Makes room under the field for the list where its scrolling container can scroll that far; the
 * scroll places the list again.
 */
function makeRoom() {
  if (!open) return;
  const { field, popup: box } = open;
  const short = field.getBoundingClientRect().bottom + 4 + box.offsetHeight - (innerHeight - 8);
  if (short <= 0) return;
  for (let parent = field.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    const scrolls = overflowY === 'auto' || overflowY === 'scroll' || parent === document.scrollingElement;
    if (scrolls && parent.scrollHeight > parent.clientHeight) {
      parent.scrollBy(0, short);
      place();
      return;
    }
  }
}

/** @param {string} text */
function say(text) {
  if (open) /** @type {HTMLElement} */ (open.popup.querySelector('.text-block-popup-note')).textContent = text;
}

/** @param {number} index */
function choose(index) {
  if (!open) return;
  open.active = index;
  const options = open.popup.querySelectorAll('[role="option"]');
  options.forEach((option, i) => option.setAttribute('aria-selected', String(i === index)));
  const chosen = options[index];
  if (chosen) {
    open.field.setAttribute('aria-activedescendant', chosen.id);
    chosen.scrollIntoView({ block: 'nearest' });
  } else {
    open.field.removeAttribute('aria-activedescendant');
  }
}

/** The blocks that fit the word before the caret, the first one chosen. */
function filter() {
  if (!open) return;
  const { field } = open;
  const caret = field.selectionEnd;
  const word = field.value.slice(wordStart(field.value, caret), caret);
  const all = textBlocks();
  open.shown = matchingBlocks(all, word);
  const list = /** @type {HTMLElement} */ (open.popup.querySelector('.text-block-options'));
  list.replaceChildren(...open.shown.map((block, i) => {
    const option = document.createElement('li');
    option.id = `${LIST_ID}-${i}`;
    option.className = 'text-block-option';
    option.setAttribute('role', 'option');
    option.dataset.index = String(i);
    option.textContent = block;
    return option;
  }));
  say(all.length === 0 ? NO_BLOCKS : open.shown.length === 0 ? NO_MATCH : '');
  choose(open.shown.length ? 0 : -1);
  place();
}

/** @param {HTMLTextAreaElement} field */
function show(field) {
  if (open?.field !== field) close();
  const box = popup();
  // Inside a modal dialog only the dialog's own content is shown above the backdrop.
  const home = field.closest('dialog') ?? document.body;
  if (box.parentElement !== home) home.append(box);
  open = { field, popup: box, shown: [], active: -1 };
  field.setAttribute('role', 'combobox');
  field.setAttribute('aria-autocomplete', 'list');
  field.setAttribute('aria-controls', LIST_ID);
  field.setAttribute('aria-expanded', 'true');
  box.hidden = false;
  filter();
  makeRoom();
}

export function close() {
  if (!open) return;
  const { field, popup: box } = open;
  open = null;
  box.hidden = true;
  for (const name of ['role', 'aria-autocomplete', 'aria-controls', 'aria-expanded', 'aria-activedescendant']) field.removeAttribute(name);
}

/** Puts the chosen block in place of the word before the caret, as one edit of the field. */
function insert() {
  if (!open || open.active < 0) return;
  const { field } = open;
  const block = open.shown[open.active];
  const caret = field.selectionEnd;
  const start = Math.min(field.selectionStart, wordStart(field.value, caret));
  if (field.value.length - (caret - start) + block.length > MAX_CAPTION) {
    say(TOO_LONG);
    return;
  }
  close();
  field.setRangeText(block, start, caret, 'end');
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertReplacementText', data: block }));
}

/** @param {KeyboardEvent} event */
function onKeyDown(event) {
  const field = captionField(event.target);
  if (!field) return;
  if (event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey && event.code === 'Space') {
    event.preventDefault();
    show(field);
    return;
  }
  if (open?.field !== field) return;
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
  const count = open.shown.length;
  if (plain && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
    event.preventDefault();
    if (count) choose((open.active + (event.key === 'ArrowDown' ? 1 : count - 1)) % count);
  } else if (plain && event.key === 'Enter' && open.active >= 0) {
    event.preventDefault();
    insert();
  } else if (event.key === 'Escape') {
    // Esc closes the list only: the dialog or selection behind it stays.
    event.preventDefault();
    event.stopImmediatePropagation();
    close();
  } else if (event.key === 'Tab') {
    close();
  }
}

let bound = false;

/** Wires the list once, for every caption field there is or will be. */
export function bindTextBlockList() {
  if (bound) return;
  bound = true;
  // Captured, so that the list has the keys before the field's tile or dialog does.
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('input', (event) => {
    if (open && event.target === open.field) filter();
  }, true);
  document.addEventListener('focusout', (event) => {
    if (open && event.target === open.field) close();
  });
  addEventListener('resize', place);
  document.addEventListener('scroll', place, true);
}
