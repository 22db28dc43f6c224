// The one notification bar at the bottom right.

/** Confirmations disappear after this long; those offering "Rückgängig" stay longer. */
export const NOTICE_MS = 6000;
export const UNDO_NOTICE_MS = 15000;

/** @type {ReturnType<typeof setTimeout> | null} */
let timer = null;
/** What "Rückgängig" does for the notification shown now. @type {(() => void) | null} */
let restoreAction = null;

function parts() {
  return {
    bar: document.getElementById('notification'),
    text: document.getElementById('notification-text'),
    undo: document.getElementById('notification-undo'),
  };
}

function stopTimer() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

/** Hides the notification, stops its timer and forgets its action. */
export function dismiss() {
  stopTimer();
  restoreAction = null;
  const { bar, text, undo } = parts();
  if (bar) bar.hidden = true;
  if (undo) undo.hidden = true;
  if (text) text.textContent = '';
}

/** Hides the notification only if it offers "Rückgängig", whose action may no longer fit. */
export function withdrawUndo() {
  if (restoreAction) dismiss();
}

/**
 * How a notification behaves: with `undo` the bar offers "Rückgängig", which runs it; unless
 * `persistent`, the bar goes away by itself.
 * @typedef {object} NotifyOptions
 * @property {(() => void) | null} [undo]
 * @property {boolean} [persistent]
 */

/**
 * Shows `text`, replacing any notification shown before.
 * @param {string} text
 * @param {NotifyOptions} [options]
 */
export function notify(text, { undo: action = null, persistent = false } = {}) {
  dismiss();
  const { bar, text: message, undo } = parts();
  if (!bar || !message || !undo) return;
  restoreAction = typeof action === 'function' ? action : null;
  undo.hidden = !restoreAction;
  bar.hidden = false;
  // Set after showing, so that the status region is read out.
  message.textContent = text;
  if (!persistent) timer = setTimeout(dismiss, restoreAction ? UNDO_NOTICE_MS : NOTICE_MS);
}

/** Wires the bar's buttons and stops the timer once the focus enters the bar. */
export function bindNotification() {
  const { bar, undo } = parts();
  bar?.addEventListener('focusin', stopTimer);
  document.getElementById('notification-close')?.addEventListener('click', dismiss);
  undo?.addEventListener('click', () => {
    const action = restoreAction;
    dismiss();
    action?.();
  });
}
