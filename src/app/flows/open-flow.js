// "Öffnen": a project file, read and checked whole before it replaces the open project. Every
// opening of a project comes here: chosen in the window's own file chooser, dropped on the
// window or handed over by the desktop.
import { loadProject, OPENING } from './load-project.js';
import { bindPicker } from './picker.js';
import { run } from '../shell/index.js';
import { askToReplace } from './ask-to-replace.js';
import { chosenFiles, learnCurrentFile } from '../host/index.js';

/** @typedef {import('../host/incoming.js').Incoming} Incoming */

/**
 * Opens an incoming project file unless the user keeps the unsaved project; the open project
 * stays as it was on any failure. Once it is open, the desktop's recent files get it and it is the
 * window's file. True when it was opened.
 * @param {Incoming} incoming
 */
export async function openProject(incoming) {
  if (!(await askToReplace())) return false;
  const opened = await run(OPENING, async () => loadProject(await incoming.project()));
  if (opened) {
    await incoming.opened();
    await learnCurrentFile();
  }
  return opened;
}

export function bindOpen() {
  const picker = /** @type {HTMLInputElement | null} */ (document.getElementById('project-file'));
  if (!picker) return;
  // The picker offers one file only; bindPicker resets it so the same file counts again.
  picker.multiple = false;
  bindPicker(picker, async (files) => {
    await openProject((await chosenFiles(files))[0]);
  });
  document.getElementById('open')?.addEventListener('click', () => picker.click());
}
