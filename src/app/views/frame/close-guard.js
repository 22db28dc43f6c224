// Guards closing the window while work would be lost.
import { running, isOpen } from '../../shell/index.js';
import { hostBridge } from '../../host/index.js';
import { confirmOrSaveFirst } from '../../flows/index.js';

/** Whether the project has unsaved changes; given at registration. */
let unsaved = () => false;

/**
 * The host's close request. Refuses silently during a task or a question, lets an unchanged
 * project close, asks otherwise (saving first when the user chooses to, and closing only once
 * saved). Never fails: an error lets the window close.
 * @param {{ preventDefault(): void }} event
 */
export async function closeRequested(event) {
  try {
    if (running || isOpen('busy') || isOpen('confirm')) {
      event.preventDefault();
      return;
    }
    if (!unsaved() && !isOpen('editor') && !isOpen('plans')) return;
    const close = await confirmOrSaveFirst(
      'MerkaloBilder schließen?',
      'Nicht gespeicherte Fotos, Texte und Markierungen gehen verloren. Sichern Sie Ihre Arbeit vorher mit „Speichern“.',
      'Schließen',
    );
    if (!close) event.preventDefault();
  } catch {
    // Closing must stay possible.
  }
}

/** Without the host the browser's leave-page confirmation stands in. */
function leavingPage(/** @type {BeforeUnloadEvent} */ event) {
  if (unsaved() || running || isOpen('editor') || isOpen('plans')) {
    event.preventDefault();
    event.returnValue = '';
  }
}

/** What happens once the window may close, before it goes; given at registration. */
/** @type {(() => Promise<void>) | null} */
let whenClosing = null;

/**
 * The whole close request: the guard's question, then what has to happen before the window goes.
 * @param {{ preventDefault(): void }} event
 */
export async function guardClose(event) {
  let refused = false;
  await closeRequested({
    preventDefault() {
      refused = true;
      event.preventDefault();
    },
  });
  if (refused) return;
  try {
    await whenClosing?.();
  } catch {
    // Closing must stay possible.
  }
}

/**
 * @param {() => boolean} isUnsaved tells whether the project has unsaved changes
 * @param {() => Promise<void>} [closing] runs once the window may close, before it goes
 */
export function registerCloseGuard(isUnsaved, closing) {
  unsaved = isUnsaved;
  whenClosing = closing ?? null;
  const host = hostBridge();
  if (host) {
    // If the host refuses to deliver close requests, the window closes without the guard.
    Promise.resolve()
      .then(() => host.onCloseRequested(guardClose))
      .catch(() => {});
  } else {
    window.addEventListener('beforeunload', leavingPage);
  }
}
