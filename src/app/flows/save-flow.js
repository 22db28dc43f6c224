// "Speichern": the whole project as a project file, through a save target.
import { prepareProject, writeProject, placesOf } from '../formats/project-file/index.js';
import { state } from '../model/index.js';
import { run, progress } from '../shell/run.js';
import { notify } from '../shell/notify.js';
import { writeTo, CANCELLED, SAVED } from '../host/save/index.js';
import { linkSaved } from '../host/chosen-files.js';

export const SAVING = 'Projekt speichern …';

/** The task behind the button; its failures end in `run`'s notification. */
export async function saveProject() {
  // Invalid project data or a description too large end here, before the save dialog.
  const prepared = prepareProject();
  const status = await writeTo('merkalobilder', (write, copier) =>
    writeProject(prepared, write, (/** @type {number} */ i, /** @type {number} */ n) => progress(SAVING, i, n), copier),
  );
  // A started download counts as saved too.
  if (status !== CANCELLED) state.markSaved();
  if (status === SAVED) {
    const places = placesOf(prepared);
    await linkSaved(prepared.photos, places.photos, places.size);
  }
  notify(status);
}

export function bindSave() {
  document.getElementById('save')?.addEventListener('click', () => run(SAVING, saveProject));
}
