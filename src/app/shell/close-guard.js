// Guards closing the window while work would be lost.
import { state } from '../project/state.js';
import { running, isOpen } from './run.js';
import { confirmDiscard } from './dialogs.js';

/**
 * The host's close request. Refuses silently during a task or a question, lets an unchanged
 * project close, asks otherwise. Never fails: an error lets the window close.
 * @param {{ preventDefault(): void }} event
 */
export async function closeRequested(event) {
  try {
    if (running || isOpen('busy') || isOpen('confirm')) {
      event.preventDefault();
      return;
    }
    if (!state.dirty && !isOpen('editor')) return;
    const close = await confirmDiscard(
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
  if (state.dirty || running || isOpen('editor')) {
    event.preventDefault();
    event.returnValue = '';
  }
}

/**
 * What happens once the window may close, before it goes (the recovery copy is removed).
 * @type {{ closing: (() => Promise<void>) | null }}
 */
export const closeHooks = { closing: null };

/** @param {{ preventDefault(): void }} event */
async function guardClose(event) {
  let refused = false;
  await closeRequested({
    preventDefault() {
      refused = true;
      event.preventDefault();
    },
  });
  if (refused) return;
  try {
    await closeHooks.closing?.();
  } catch {
    // Closing must stay possible.
  }
}

export function registerCloseGuard() {
  const host = /** @type {any} */ (window).merkaloHost;
  if (host) {
    // If the host refuses to deliver close requests, the window closes without the guard.
    Promise.resolve()
      .then(() => host.onCloseRequested(guardClose))
      .catch(() => {});
  } else {
    window.addEventListener('beforeunload', leavingPage);
  }
}
