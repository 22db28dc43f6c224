// The gate for long tasks: one at a time, behind the modal busy dialog.
import { Notice } from './notice.js';
import { dismiss, notify } from './notify.js';

export const FAILED = 'Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.';

/** A task started by `run` has not finished yet. */
export let running = false;

/** @param {string} id */
function dialog(id) {
  return /** @type {HTMLDialogElement | null} */ (document.getElementById(id));
}

/** @param {string} id */
export function isOpen(id) {
  return Boolean(dialog(id)?.open);
}

/** Some modal dialog is open, so the window behind it takes no input. */
export function modalOpen() {
  try {
    return document.querySelector(':modal') !== null;
  } catch {
    return document.querySelector('dialog[open]') !== null;
  }
}

/**
 * Sets the busy dialog's text and bar: at `step` of `total`, or running without a value.
 * @param {string} text
 * @param {number} [step]
 * @param {number} [total]
 */
export function progress(text, step, total) {
  const heading = document.getElementById('busy-text');
  const bar = /** @type {HTMLProgressElement | null} */ (document.getElementById('busy-bar'));
  if (heading) heading.textContent = text;
  if (!bar) return;
  if (total) {
    bar.max = total;
    bar.value = Math.min(Math.max(step ?? 0, 0), total);
  } else {
    bar.removeAttribute('value');
  }
}

/**
 * Runs one long task behind the busy dialog. A request while another task runs or a
 * blocking dialog is open is dropped silently. Never fails; resolves to true when the task
 * ran and succeeded.
 * @param {string} text progress text
 * @param {() => unknown} task
 * @returns {Promise<boolean>}
 */
export async function run(text, task) {
  if (running || isOpen('busy') || isOpen('confirm') || isOpen('editor')) return false;
  running = true;
  let ok = false;
  try {
    dismiss();
    progress(text);
    const busy = dialog('busy');
    if (busy && !busy.open) busy.showModal();
    await task();
    ok = true;
  } catch (error) {
    notify(error instanceof Notice ? error.message : FAILED, null, true);
  } finally {
    running = false;
    dialog('busy')?.close();
  }
  return ok;
}

/** The busy dialog cannot be cancelled; if the platform closes it anyway, it comes back. */
export function bindBusy() {
  const busy = dialog('busy');
  if (!busy) return;
  busy.addEventListener('cancel', (event) => event.preventDefault());
  busy.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') event.preventDefault();
  });
  busy.addEventListener('close', () => {
    if (running && !busy.open) busy.showModal();
  });
}
