// The questions before unsaved work would be lost offer to save it first.
import { askBeforeDiscard, isOpen, run } from '../shell/index.js';
import { saveProject, SAVING } from './save-flow.js';

/**
 * Whether the project can be saved now, as the header's "Speichern" would: it is enabled, and
 * no marking editor holds changes that the project does not have yet (no task runs behind it).
 */
export function canSave() {
  const button = document.getElementById('save');
  return button instanceof HTMLButtonElement && !button.disabled && !isOpen('editor');
}

/**
 * Asks whether unsaved work may go, offering "Speichern" first while the project can be saved;
 * that saves it as "Speichern" does (its dialog, its failure's message) and goes on only once
 * the project is saved.
 * @param {string} heading
 * @param {string} text
 * @param {string} label text of the confirming button
 * @returns {Promise<boolean>} whether to go on
 */
export async function confirmOrSaveFirst(heading, text, label) {
  const answer = await askBeforeDiscard(heading, text, label, canSave());
  if (answer !== 'save') return answer === 'discard';
  let saved = false;
  // The question has closed by now, so the task may run.
  await run(SAVING, async () => {
    saved = await saveProject();
  });
  return saved;
}
