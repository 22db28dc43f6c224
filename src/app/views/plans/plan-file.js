// "Plan hinzufügen …": a file chosen in the picker (in the program the host's Open dialog with
// its filter "Pläne"), taken in as a plan; a PDF of several pages asks which page.
import { MAX_PLANS, Notice } from '../../model/index.js';
import { FAILED } from '../../shell/index.js';
import { takePlan } from '../../media/index.js';
import { bindPicker } from '../../flows/index.js';
import { draft } from './state.js';
import { choosePage } from './page-question.js';
import { note } from './note.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */

export const FULL = `Höchstens ${MAX_PLANS} Pläne je Projekt. Entfernen Sie zuerst einen Plan.`;
export const READING = 'Plan wird gelesen …';

const picker = () => /** @type {HTMLInputElement | null} */ (document.getElementById('plan-file'));
const addButton = () => /** @type {HTMLButtonElement | null} */ (document.getElementById('add-plan'));

/** Counts the dialog's openings, so that a plan read for one closed since is not taken. */
let session = 0;

/** A new opening or closing of the dialog: a plan still being read is not taken. */
export function newPlanSession() {
  session += 1;
  const add = addButton();
  if (add) add.disabled = false;
  document.getElementById('plans')?.removeAttribute('aria-busy');
}

/** Opens the picker, unless the draft holds as many plans as a project may. */
export function choosePlanFile() {
  if (draft.plans.length >= MAX_PLANS) {
    note(FULL);
    return;
  }
  picker()?.click();
}

/**
 * Reads `file` as a plan; `taken` gets it when the dialog is still the one it was chosen in.
 * @param {File} file
 * @param {(plan: Plan) => void} taken
 */
async function read(file, taken) {
  const mine = session;
  const add = addButton();
  const dialog = document.getElementById('plans');
  if (add) add.disabled = true;
  dialog?.setAttribute('aria-busy', 'true');
  note(READING);
  let took = false;
  try {
    // The question is asked only while the dialog it belongs to is open.
    /** @type {(count: number, preview: (page: number) => Promise<Blob>) => Promise<number | null>} */
    const ask = (count, preview) => (mine === session ? choosePage(count, preview) : Promise.resolve(null));
    const plan = await takePlan(file, file.name, { choosePage: ask });
    if (mine !== session) return;
    note('');
    if (!plan) return;
    if (draft.plans.length >= MAX_PLANS) throw new Notice(FULL);
    took = true;
    taken(plan);
  } catch (error) {
    if (mine === session) note(error instanceof Notice ? error.message : FAILED);
  } finally {
    if (mine === session) {
      if (add) add.disabled = false;
      dialog?.removeAttribute('aria-busy');
      // The disabled button lost the focus; a plan taken puts it on its name.
      if (!took) add?.focus();
    }
  }
}

/** @param {(plan: Plan) => void} taken what to do with a plan read */
export function bindPlanFile(taken) {
  const input = picker();
  if (!input) return;
  bindPicker(input, (files) => {
    void read(files[0], taken);
  });
}
