// Keyboard commands of the window: Ctrl+N "Neu", Ctrl+O "Öffnen", Ctrl+S "Speichern",
// Ctrl+Shift+S "Speichern unter …", Ctrl+P "PDF erstellen" (when enabled), Ctrl+Q and Ctrl+W close
// the window through the close guard.
// Only outside text fields and while no task runs and no dialog is open; the buttons do the work.
import { running, modalOpen } from '../../shell/index.js';
import { hostBridge } from '../../host/index.js';
import { guardClose } from './close-guard.js';

/** The button each key presses, by lower-case key. */
export const SHORTCUTS = Object.freeze({ n: 'new', o: 'open', s: 'save', p: 'pdf' });
/** The same with Shift held. */
export const SHIFT_SHORTCUTS = Object.freeze({ s: 'save-as' });
const CLOSE_KEYS = ['q', 'w'];

/** Whether keys typed at `target` are text (a field, a choice list). @param {EventTarget | null} target */
export function inTextField(target) {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(target.type);
}

/** Closing as the window's close button does: the guard may refuse or ask first. */
async function closeWindow() {
  let refused = false;
  await guardClose({ preventDefault() { refused = true; } });
  if (refused) return;
  const host = hostBridge();
  if (host) await host.destroy();
  else window.close();
}

/** @param {KeyboardEvent} event */
function onKeyDown(event) {
  if (!event.ctrlKey || event.altKey || event.metaKey || event.repeat) return;
  const key = event.key.toLowerCase();
  /** @type {Record<string, string>} */
  const table = event.shiftKey ? SHIFT_SHORTCUTS : SHORTCUTS;
  const id = table[key];
  if (!id && (event.shiftKey || !CLOSE_KEYS.includes(key))) return;
  if (inTextField(event.target) || running || modalOpen()) return;
  // The engine's own meaning of the key (print, save page) never applies here.
  event.preventDefault();
  if (!id) {
    closeWindow().catch(() => {});
    return;
  }
  const button = /** @type {HTMLButtonElement | null} */ (document.getElementById(id));
  if (button && !button.disabled) button.click();
}

let bound = false;

/** Wires the keyboard commands once at start. */
export function bindShortcuts() {
  if (bound) return;
  bound = true;
  document.addEventListener('keydown', onKeyDown);
}
