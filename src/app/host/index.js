// The host port and what comes through it: the bridge, the files the host announced or the page
// was given, their links to the files the host can copy from, the recent files, the recovery
// copy's commands and the save targets.
export { hostBridge, inHost, COMMANDS, EVENTS } from './port.js';
export { announcedFile, givenFile, chosenFiles } from './incoming.js';
export { linkSaved } from './chosen-files.js';
export { recoveryBridge, hostCopy } from './recovery-copy.js';
export { CANCELLED, SAVED, openTarget, writeTo, offerDownload, downloadName } from './save/index.js';
export { exportToFolder } from './export-target.js';
export { currentFileName, onCurrentFileChange, setCurrentFileName } from './current-file.js';
