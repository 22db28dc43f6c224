// The command "Neu": an empty project with today's date.
import { replaceProject } from '../project/state.js';
import { askToReplace } from './dialogs.js';
import { dismiss } from './notify.js';
import { today } from './today.js';

export async function newProject() {
  if (!(await askToReplace())) return;
  dismiss();
  replaceProject(
    { project: '', location: '', date: today(), author: '', perPage: 4, quality: 'standard' },
    [],
    null,
    false,
  );
  document.getElementById('project')?.focus();
}

export function bindNewProject() {
  document.getElementById('new')?.addEventListener('click', newProject);
}
