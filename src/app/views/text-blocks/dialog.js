// The dialog "Textbausteine": add, edit, delete and reorder the blocks, load them from a text
// file and save them to one. Every change is kept at once.
import { MAX_CAPTION, MAX_TEXT_BLOCKS, Notice, blockText, mergeSummary } from '../../model/index.js';
import { FAILED } from '../../shell/index.js';
import { icon } from '../frame/icons.js';
import { keepTextBlocks, textBlocks } from './memory.js';
import { loadBlockFile, saveBlockFile } from './file.js';

export const NOT_KEPT = 'Lokales Merken ist nicht möglich. Speichern Sie die Textbausteine in eine Datei.';
export const NOT_A_BLOCK = `Ein Textbaustein ist eine Zeile mit höchstens ${MAX_CAPTION} Zeichen.`;
export const DUPLICATE = 'Diesen Textbaustein gibt es schon.';
export const FULL = `Höchstens ${MAX_TEXT_BLOCKS} Textbausteine.`;

/** @param {string} id */
function byId(id) {
  return /** @type {HTMLElement} */ (document.getElementById(id));
}

const dialog = () => /** @type {HTMLDialogElement} */ (byId('text-blocks-dialog'));
const newField = () => /** @type {HTMLInputElement} */ (byId('text-block-new'));

/** @param {string} text */
function note(text) {
  byId('text-blocks-note').textContent = text;
}

/**
 * Keeps `next`; a refusing store is said once per change, the list stays for this window.
 * @param {readonly string[]} next
 * @param {boolean} [redraw] false when the rows already show `next`
 */
function keep(next, redraw = true) {
  const kept = keepTextBlocks(next);
  if (redraw) render();
  if (!kept) note(NOT_KEPT);
  return kept;
}

/**
 * A button with only an icon, named by its tooltip.
 * @param {string} name
 * @param {string} label
 * @param {string} className
 */
function iconButton(name, label, className) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = `icon-only ${className}`;
  button.title = label;
  button.setAttribute('aria-label', label);
  button.append(icon(name));
  return button;
}

/**
 * Moves block `from` to `to` and keeps the focus on the control that moved it.
 * @param {number} from
 * @param {number} to
 * @param {string} control class of the control to focus in the moved row
 */
function move(from, to, control) {
  const blocks = [...textBlocks()];
  if (to < 0 || to >= blocks.length) return;
  const [block] = blocks.splice(from, 1);
  blocks.splice(to, 0, block);
  keep(blocks);
  const row = byId('text-block-list').children[to];
  const target = /** @type {HTMLElement | null} */ (row?.querySelector(`.${control}`));
  // A button at the end of its way is disabled: the row's text takes the focus then.
  (target && !(/** @type {HTMLButtonElement} */ (target).disabled) ? target : /** @type {HTMLElement} */ (row?.querySelector('.text-block-text')))?.focus();
}

/** @param {number} index */
function remove(index) {
  const blocks = [...textBlocks()];
  const [gone] = blocks.splice(index, 1);
  keep(blocks);
  note(`Textbaustein „${gone}“ gelöscht.`);
  const rows = byId('text-block-list').children;
  const next = rows[Math.min(index, rows.length - 1)];
  (/** @type {HTMLElement | null} */ (next?.querySelector('.text-block-text')) ?? newField()).focus();
}

/**
 * Takes the edited text of row `index`; a text that cannot be a block, or is one already, is
 * put back as it was.
 * @param {number} index
 * @param {HTMLInputElement} field
 */
function edit(index, field) {
  const blocks = [...textBlocks()];
  const text = blockText(field.value);
  if (text === blocks[index]) {
    field.value = text;
    return;
  }
  if (text === null || blocks.includes(text)) {
    field.value = blocks[index];
    note(text === null ? NOT_A_BLOCK : DUPLICATE);
    return;
  }
  blocks[index] = text;
  // The row already shows the text: drawn anew, it would lose the focus the user has moved on with.
  field.value = text;
  keep(blocks, false);
}

/**
 * @param {string} block
 * @param {number} index
 * @param {number} count
 */
function row(block, index, count) {
  const li = document.createElement('li');
  li.className = 'text-block';
  const field = document.createElement('input');
  field.type = 'text';
  field.className = 'text-block-text';
  field.maxLength = MAX_CAPTION;
  field.autocomplete = 'off';
  field.value = block;
  field.setAttribute('aria-label', `Textbaustein ${index + 1}`);
  field.addEventListener('change', () => edit(index, field));
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      edit(index, field);
    } else if (event.key === 'Escape' && field.value !== textBlocks()[index]) {
      // Esc first takes back an edit, then closes the dialog.
      event.preventDefault();
      field.value = textBlocks()[index];
    } else if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      edit(index, field);
      move(index, index + (event.key === 'ArrowUp' ? -1 : 1), 'text-block-text');
    }
  });
  const up = iconButton('up', `Textbaustein ${index + 1} nach oben`, 'text-block-up');
  up.disabled = index === 0;
  up.addEventListener('click', () => move(index, index - 1, 'text-block-up'));
  const down = iconButton('down', `Textbaustein ${index + 1} nach unten`, 'text-block-down');
  down.disabled = index === count - 1;
  down.addEventListener('click', () => move(index, index + 1, 'text-block-down'));
  const del = iconButton('trash', `Textbaustein ${index + 1} löschen`, 'text-block-delete');
  del.addEventListener('click', () => remove(index));
  li.append(field, up, down, del);
  return li;
}

/** Shows the kept list, its count and which commands it allows. */
function render() {
  const blocks = textBlocks();
  byId('text-block-list').replaceChildren(...blocks.map((block, i) => row(block, i, blocks.length)));
  byId('text-blocks-empty').hidden = blocks.length > 0;
  byId('text-blocks-count').textContent = `${blocks.length} von ${MAX_TEXT_BLOCKS}`;
  /** @type {HTMLButtonElement} */ (byId('text-blocks-save')).disabled = blocks.length === 0;
}

function add() {
  const field = newField();
  const text = blockText(field.value);
  const blocks = textBlocks();
  if (text === null) note(NOT_A_BLOCK);
  else if (blocks.includes(text)) note(DUPLICATE);
  else if (blocks.length >= MAX_TEXT_BLOCKS) note(FULL);
  else {
    field.value = '';
    if (keep([...blocks, text])) note(`Textbaustein „${text}“ hinzugefügt.`);
    const list = byId('text-block-list');
    list.lastElementChild?.scrollIntoView({ block: 'nearest' });
  }
  field.focus();
}

/**
 * The message of a failed load or save.
 * @param {unknown} error
 */
function failure(error) {
  return error instanceof Notice ? error.message : FAILED;
}

/** @type {Promise<unknown>} one file at a time */
let fileWork = Promise.resolve();

/** @param {File} file */
function load(file) {
  fileWork = fileWork.then(async () => {
    try {
      const merged = await loadBlockFile(textBlocks(), file);
      if (merged.added > 0 && !keep(merged.blocks)) return;
      note(mergeSummary(merged));
    } catch (error) {
      note(failure(error));
    }
  });
}

function save() {
  const button = /** @type {HTMLButtonElement} */ (byId('text-blocks-save'));
  fileWork = fileWork.then(async () => {
    button.disabled = true;
    try {
      note(await saveBlockFile(textBlocks()));
    } catch (error) {
      note(failure(error));
    } finally {
      button.disabled = textBlocks().length === 0;
    }
  });
}

/** Opens the dialog with the kept list; the focus goes to "Neuer Textbaustein". */
export function openTextBlocks() {
  const box = dialog();
  if (box.open) return;
  note('');
  newField().value = '';
  render();
  box.showModal();
  newField().focus();
}

export function bindTextBlocksDialog() {
  byId('text-blocks').addEventListener('click', openTextBlocks);
  byId('text-block-form').addEventListener('submit', (event) => {
    event.preventDefault();
    add();
  });
  for (const id of ['close-text-blocks', 'text-blocks-done']) byId(id).addEventListener('click', () => dialog().close());
  const picker = /** @type {HTMLInputElement} */ (byId('text-block-file'));
  byId('text-blocks-load').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const [file] = Array.from(picker.files ?? []);
    picker.value = '';
    if (file) load(file);
  });
  byId('text-blocks-save').addEventListener('click', save);
}
