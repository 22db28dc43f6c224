// The shell, above the host port: the window's task runner, notifications, dialogs, the
// screen reader's announcements and the local memory, which the flows and views share.
export { announce } from './announce.js';
export { about, askBeforeDiscard, bindDialogs, confirmDiscard } from './dialogs.js';
export { bindNotification, dismiss, notify, withdrawUndo } from './notify.js';
export { FAILED, REPEAT_MS, bindBusy, isOpen, modalOpen, progress, run, running } from './run.js';
export { getStored, setStored } from './store.js';
