// The file commands of the top bar and the "PDF-Ausgabe" section.
import { bindReport } from './report-flow.js';
import { bindSave } from './save-flow.js';
import { bindOpen } from './open-flow.js';

export { createReport } from './report-flow.js';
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
