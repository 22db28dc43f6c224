// Flows, above the shell: what the user's commands do from start to end — "Neu", "Öffnen",
// "Speichern", "PDF erstellen", "Word-Datei erstellen", adding photos, files dropped or handed over, the recovery copy
// and the example. The file commands of the top bar and the "PDF-Ausgabe" section are bound here.
import { bindReport } from './report-flow.js';
import { bindWordReport } from './word-flow.js';
import { bindSave } from './save-flow.js';
import { bindOpen } from './open-flow.js';
import { bindExport } from './export-flow.js';

export { createReport, windowRenderer } from './report-flow.js';
export { createWordReport } from './word-flow.js';
export { saveProject, saveProjectAs } from './save-flow.js';
export { openProject } from './open-flow.js';
export { exportOriginals } from './export-flow.js';
export { newProject, bindNewProject } from './new-project.js';
export { askToReplace } from './ask-to-replace.js';
export { canSave, confirmOrSaveFirst } from './save-first.js';
export { replaceProject, closeProject } from './replace-project.js';
export { readHeader, prepareProject } from './read-header.js';
export { readProject, loadProject } from './load-project.js';
export { addPhotos, ADDING } from './add-photos.js';
export { bindPicker, bindPhotoPicker } from './picker.js';
export { takeDroppedFiles } from './dropped-project.js';
export { takeFiles, isProjectName, subscribeFiles } from './receive-files.js';
export { startRecovery, endRecovery, recoveryKeeper, recoveryReady, RESTARTED, DAMAGED } from './recovery/index.js';
export { loadDemo, exampleBlob, tryExample, bindExample } from './example/index.js';

/**
 * Wires "PDF erstellen", "Word-Datei erstellen", "Speichern", "Öffnen" and "Originalfotos
 * exportieren …"; called once at start.
 */
export function bindFlows() {
  bindReport();
  bindWordReport();
  bindSave();
  bindOpen();
  bindExport();
}
