// Undo and redo of the whole project: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y (Cmd on macOS) outside
// text fields, where the field's own undo acts, and never behind a modal dialog or a task.
import { running, modalOpen, announce, withdrawUndo } from '../../shell/index.js';
import { state } from '../../model/index.js';
import { focusPreview, focusAfterRemoval } from '../photo-list/focus.js';
import { announcement, NOTHING_TO_UNDO, NOTHING_TO_REDO } from './describe.js';

/** @typedef {import('../../model/model.js').ProjectStep} ProjectStep */

/** Input types that take no text: the project's undo acts on them. */
const NOT_TEXT = new Set(['button', 'checkbox', 'color', 'file', 'image', 'radio', 'range', 'reset', 'submit']);

/** @param {EventTarget | null} target */
function inTextField(target) {
  if (!(target instanceof Element)) return false;
  if (target.closest('textarea, [contenteditable]:not([contenteditable="false"])')) return true;
  return target instanceof HTMLInputElement && !NOT_TEXT.has(target.type);
}

/** @param {string} id */
function focusId(id) {
  document.getElementById(id)?.focus({ preventScroll: false });
}

/**
 * After a step was applied: the focus goes where the change is, unless that is a text field,
 * where the next Ctrl+Z would stay inside.
 * @param {ProjectStep} step
 * @param {boolean} back
 */
function focusOn(step, back) {
  const photos = state.photos;
  switch (step.kind) {
    case 'add':
      if (back) focusAfterRemoval(photos, step.entries[0].at);
      else focusPreview(step.entries[0].item);
      break;
    case 'remove':
    case 'restore':
      if (back === (step.kind === 'remove')) focusPreview(step.item);
      else focusAfterRemoval(photos, step.at);
      break;
    case 'removeSeveral':
    case 'restoreSeveral':
      if (back === (step.kind === 'removeSeveral')) focusPreview(step.entries[0].item);
      else focusAfterRemoval(photos, step.entries[0].at);
      break;
    case 'captions':
      focusPreview(step.entries[0].item);
      break;
    case 'move':
    case 'caption':
    case 'marks':
      focusPreview(step.item);
      break;
    case 'options': {
      const { perPage, cover, index } = state.options;
      // The switch whose value changed takes the focus, on its now chosen half.
      const changed = [
        ['per-page', step.before.perPage !== step.after.perPage, String(perPage)],
        ['cover', step.before.cover !== step.after.cover, cover ? 'on' : 'off'],
        ['index', step.before.index !== step.after.index, index ? 'on' : 'off'],
      ].find(([, differs]) => differs);
      const segment = changed && /** @type {HTMLElement | null} */ (document.querySelector(`input[name="${changed[0]}"][value="${changed[2]}"]`));
      if (segment) segment.focus();
      else focusId('quality');
      break;
    }
    case 'logo':
      focusId(state.logo ? 'change-logo' : 'choose-logo');
      break;
    // A project data field keeps the focus where it is.
  }
}

/**
 * Takes the last step of the project back (`back`) or does the undone one again; nothing while
 * a task runs or a modal dialog is open. True when a step was applied.
 * @param {boolean} back
 */
function travel(back) {
  if (running || modalOpen()) return false;
  const step = back ? state.undo() : state.redo();
  if (!step) {
    announce(back ? NOTHING_TO_UNDO : NOTHING_TO_REDO);
    return false;
  }
  // The history has taken over from the removal notice's "Rückgängig".
  withdrawUndo();
  focusOn(step, back);
  announce(announcement(step, back));
  return true;
}

export const undoProject = () => travel(true);
export const redoProject = () => travel(false);

/** The keys, for the whole window; once at start. */
export function bindUndoKeys() {
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || !(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const redo = (key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey);
    if (key !== 'z' && !redo) return;
    if (inTextField(event.target)) return;
    // The marking editor has its own undo; the busy dialog takes no input.
    if (running || modalOpen()) return;
    event.preventDefault();
    travel(!redo);
  });
}
