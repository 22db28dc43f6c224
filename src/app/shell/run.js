// The gate for long tasks: one at a time, behind the modal busy dialog.
import { Notice } from '../model/index.js';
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
  /** @type {(() => void) | null} */
  let repeat = null;
  try {
    dismiss();
    progress(text);
    const busy = dialog('busy');
    if (busy && !busy.open) busy.showModal();
    repeat = watchLiveRegions();
    await task();
    ok = true;
  } catch (error) {
    notify(error instanceof Notice ? error.message : FAILED, { persistent: true });
  } finally {
    running = false;
    dialog('busy')?.close();
    repeat?.();
  }
  return ok;
}

/** The regions that screen readers read out when their text changes. */
const LIVE_REGIONS = ['notification-text', 'announcement'];

/** How long after the busy dialog has closed a held message is written again. */
export const REPEAT_MS = 100;

/**
 * While the busy dialog is modal, the rest of the window is hidden from assistive technology,
 * so what a task writes into the notification or the announcement region is never read out.
 * Notes which of them change; the returned function, called once the dialog has closed, writes
 * each changed one again a moment later, unless something else has replaced its text by then.
 */
function watchLiveRegions() {
  const regions = LIVE_REGIONS.map((id) => document.getElementById(id)).filter((region) => region !== null);
  /** @type {Set<HTMLElement>} */
  const changed = new Set();
  /** @param {MutationRecord[]} records */
  const note = (records) => {
    for (const record of records) {
      const region = regions.find((r) => r.contains(record.target));
      if (region) changed.add(region);
    }
  };
  const watch = new MutationObserver(note);
  for (const region of regions) watch.observe(region, { childList: true, characterData: true, subtree: true });
  return () => {
    note(watch.takeRecords());
    watch.disconnect();
    for (const region of changed) {
      const message = region.textContent;
      if (!message) continue;
      setTimeout(() => {
        if (region.textContent === message && !region.closest('[hidden]')) region.textContent = message;
      }, REPEAT_MS);
    }
  };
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
