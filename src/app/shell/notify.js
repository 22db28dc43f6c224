// The one notification bar at the bottom right.

/** Confirmations disappear after this long; those offering "Rückgängig" or another action stay longer. */
export const NOTICE_MS = 6000;
export const UNDO_NOTICE_MS = 15000;

/**
 * A button the bar offers beside "Rückgängig": pressing it hides the bar, then runs `run`.
 * @typedef {{ label: string, run: () => void }} NoticeAction
 */

/** @type {ReturnType<typeof setTimeout> | null} */
let timer = null;
/** What "Rückgängig" does for the notification shown now. @type {(() => void) | null} */
let restoreAction = null;

function parts() {
  return {
    bar: document.getElementById('notification'),
    text: document.getElementById('notification-text'),
    undo: document.getElementById('notification-undo'),
    actions: document.getElementById('notification-actions'),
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
  const { bar, text, undo, actions } = parts();
  if (bar) bar.hidden = true;
  if (undo) undo.hidden = true;
  actions?.replaceChildren();
  if (text) text.textContent = '';
}

/** Hides the notification only if it offers "Rückgängig", whose action may no longer fit. */
export function withdrawUndo() {
  if (restoreAction) dismiss();
}

/**
 * How a notification behaves: with `undo` the bar offers "Rückgängig", which runs it; each of
 * `actions` is a button of its own after it; unless `persistent`, the bar goes away by itself.
 * @typedef {object} NotifyOptions
 * @property {(() => void) | null} [undo]
 * @property {NoticeAction[]} [actions]
 * @property {boolean} [persistent]
 */

/** @param {NoticeAction} action */
function actionButton(action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'notification-action';
  button.textContent = action.label;
  button.addEventListener('click', () => {
    dismiss();
    action.run();
  });
  return button;
}

/**
 * Shows `text`, replacing any notification shown before.
 * @param {string} text
 * @param {NotifyOptions} [options]
 */
export function notify(text, { undo: action = null, actions = [], persistent = false } = {}) {
  dismiss();
  const { bar, text: message, undo, actions: offered } = parts();
  if (!bar || !message || !undo || !offered) return;
  restoreAction = typeof action === 'function' ? action : null;
  undo.hidden = !restoreAction;
  offered.replaceChildren(...actions.map(actionButton));
  bar.hidden = false;
  // Set after showing, so that the status region is read out.
  message.textContent = text;
  const acting = restoreAction || actions.length > 0;
  if (!persistent) timer = setTimeout(dismiss, acting ? UNDO_NOTICE_MS : NOTICE_MS);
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
