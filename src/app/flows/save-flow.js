// "Speichern": the whole project as a project file, through a save target.
import { writeProject, placesOf } from '../formats/index.js';
import { prepareProject } from './read-header.js';
import { state } from '../model/index.js';
import { run, progress, notify } from '../shell/index.js';
import { writeTo, CANCELLED, SAVED, linkSaved } from '../host/index.js';
import { savedActions } from './saved-actions.js';

export const SAVING = 'Projekt speichern …';

/**
 * The task behind the button; its failures end in `run`'s notification.
 * @returns {Promise<boolean>} whether the project was saved (a started download counts)
 */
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
  notify(status, { actions: savedActions('merkalobilder', status) });
  return status !== CANCELLED;
}

export function bindSave() {
  document.getElementById('save')?.addEventListener('click', () => run(SAVING, saveProject));
}
