// "Öffnen": a project file chosen in the window's own file chooser, read and checked whole
// before it replaces the open project.
import { loadProject, OPENING } from './load-project.js';
import { bindPicker } from './picker.js';
import { run } from '../shell/index.js';
import { askToReplace } from './ask-to-replace.js';
import { noteChosenOpened, linkChosen } from '../host/index.js';

/**
 * Opens `file` unless the user keeps the unsaved project; true when it was opened.
 * @param {File} file
 */
export async function openProject(file) {
  if (!(await askToReplace())) return false;
  return run(OPENING, () => loadProject(file));
}

export function bindOpen() {
  const picker = /** @type {HTMLInputElement | null} */ (document.getElementById('project-file'));
  if (!picker) return;
  // The picker offers one file only; bindPicker resets it so the same file counts again.
  picker.multiple = false;
  bindPicker(picker, async (files) => {
    await linkChosen(files);
    if (await openProject(files[0])) await noteChosenOpened();
  });
  document.getElementById('open')?.addEventListener('click', () => picker.click());
}
