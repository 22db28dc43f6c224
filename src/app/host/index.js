export { linkChosen, linkSaved } from './chosen-files.js';
export { headOf, hostFile } from './host-file.js';
export { noteChosenOpened } from './recent-open.js';
export { hostBridge, hostCopy } from './recovery-copy.js';
export { dropType, fetchEntry } from './relayed-file.js';
export { CANCELLED, SAVED, openTarget, writeTo } from './save/index.js';
