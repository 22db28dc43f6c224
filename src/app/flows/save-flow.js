// "Speichern" and "Speichern unter …": the whole project as a project file, through a save target.
// "Speichern" writes to the project's own file where there is one; "Speichern unter …" always asks.
import { writeProject, placesOf } from '../formats/index.js';
import { prepareProject } from './read-header.js';
import { state } from '../model/index.js';
import { run, progress, notify } from '../shell/index.js';
import { writeTo, CANCELLED, SAVED, linkSaved, currentFileName, learnCurrentFile } from '../host/index.js';
import { savedActions } from './saved-actions.js';

export const SAVING = 'Projekt speichern …';

/**
 * The task behind "Speichern"; its failures end in `run`'s notification.
 * @returns {Promise<boolean>} whether the project was saved (a started download counts)
 */
export function saveProject() {
  return save(currentFileName() === null ? 'ask' : 'current');
}

/**
 * The task behind "Speichern unter …".
 * @returns {Promise<boolean>} as `saveProject`
 */
export function saveProjectAs() {
  return save('ask');
}

/**
 * @param {'ask' | 'current'} place
 * @returns {Promise<boolean>}
 */
async function save(place) {
  // Invalid project data or a description too large end here, before the save dialog.
  const prepared = prepareProject();
  const status = await writeTo('merkalobilder', (write, copier) =>
    writeProject(prepared, write, (/** @type {number} */ i, /** @type {number} */ n) => progress(SAVING, i, n), copier),
    place,
  );
  // A started download counts as saved too.
  if (status !== CANCELLED) state.markSaved();
  if (status === SAVED) {
    const places = placesOf(prepared);
    await linkSaved([...prepared.photos, ...prepared.plans], [...places.photos, ...places.plans], places.size);
    await learnCurrentFile();
  }
  notify(status, { actions: savedActions('merkalobilder', status) });
  return status !== CANCELLED;
}

export function bindSave() {
  document.getElementById('save')?.addEventListener('click', () => run(SAVING, saveProject));
  document.getElementById('save-as')?.addEventListener('click', () => run(SAVING, saveProjectAs));
}
