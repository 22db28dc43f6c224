// Flows, above the shell: what the user's commands do from start to end — "Neu", "Öffnen",
// "Speichern", "PDF erstellen", adding photos, files dropped or handed over, the recovery copy
// and the example. The file commands of the top bar and the "PDF-Ausgabe" section are bound here.
import { bindReport } from './report-flow.js';
import { bindSave } from './save-flow.js';
import { bindOpen } from './open-flow.js';

export { createReport, windowRenderer } from './report-flow.js';
export { saveProject } from './save-flow.js';
export { openProject } from './open-flow.js';
export { newProject, bindNewProject } from './new-project.js';
export { askToReplace } from './ask-to-replace.js';

/** Wires "PDF erstellen", "Speichern" and "Öffnen"; called once at start. */
export function bindFlows() {
  bindReport();
  bindSave();
  bindOpen();
}

export { ADDING, addPhotos } from './add-photos.js';
export { takeDroppedFiles } from './dropped-project.js';
export { bindExample, exampleBlob, loadDemo, tryExample } from './example/index.js';
export { loadProject, readProject } from './load-project.js';
export { bindPhotoPicker, bindPicker } from './picker.js';
export { prepareProject, readHeader } from './read-header.js';
export { isProjectName, subscribeFiles, takeFiles } from './receive-files.js';
export { DAMAGED, RESTARTED, endRecovery, recoveryKeeper, recoveryReady, startRecovery } from './recovery/index.js';
export { closeProject, replaceProject } from './replace-project.js';
