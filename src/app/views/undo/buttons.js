// The header's "Rückgängig" and "Wiederholen": enabled while there is a step to take back or do
// again, their tooltips naming that step and the key. A click goes the way the keys go, so it is
// refused behind a modal dialog or while a task runs.
import { state } from '../../model/index.js';
import { stepName } from './describe.js';
import { undoProject, redoProject } from './keys.js';

/** @typedef {import('../../model/model.js').ProjectStep} ProjectStep */

export const UNDO_LABEL = 'Rückgängig';
export const REDO_LABEL = 'Wiederholen';
const UNDO_KEY = 'Strg+Z';
const REDO_KEY = 'Strg+Umschalt+Z';

/**
 * "Rückgängig: Foto verschoben (Strg+Z)", or the bare label and key when there is no step.
 * @param {string} label
 * @param {ProjectStep | null} step
 * @param {string} key
 */
export function buttonTitle(label, step, key) {
  return step ? `${label}: ${stepName(step)} (${key})` : `${label} (${key})`;
}

/**
 * @param {HTMLButtonElement} button
 * @param {string} label
 * @param {ProjectStep | null} step
 * @param {string} key
 */
function show(button, label, step, key) {
  button.disabled = !step;
  button.title = buttonTitle(label, step, key);
}

/** Binds the two buttons and keeps them in step with the history; once at start. */
export function bindUndoButtons() {
  const undo = /** @type {HTMLButtonElement} */ (document.getElementById('project-undo'));
  const redo = /** @type {HTMLButtonElement} */ (document.getElementById('project-redo'));
  const follow = () => {
    show(undo, UNDO_LABEL, state.lastStep(), UNDO_KEY);
    show(redo, REDO_LABEL, state.nextStep(), REDO_KEY);
  };
  undo.addEventListener('click', () => undoProject());
  redo.addEventListener('click', () => redoProject());
  state.subscribe(follow);
  follow();
}
