// The host port and what comes through it: the bridge, the files the host announced or the page
// was given, their links to the files the host can copy from, the recent files, the recovery
// copy's commands, the save targets, the export into a folder, the file saved last and the window's
// title.
export { hostBridge, inHost, COMMANDS, EVENTS } from './port.js';
export { announcedFile, givenFile, chosenFiles } from './incoming.js';
export { linkSaved } from './chosen-files.js';
export { recoveryBridge, hostCopy } from './recovery-copy.js';
export { CANCELLED, SAVED, openTarget, writeTo, offerDownload, downloadName } from './save/index.js';
export { exportToFolder } from './export-target.js';
export { openSaved, showSaved } from './saved-file.js';
export {
  currentFileName,
  onCurrentFileChange,
  setCurrentFileName,
  learnCurrentFile,
  forgetCurrentFile,
} from './current-file.js';
export { showWindowTitle } from './window-title.js';
