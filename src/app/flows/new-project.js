// The command "Neu": an empty project with today's date.
import { replaceProject } from '../project/index.js';
import { dismiss } from '../shell/notify.js';
import { today } from '../shell/today.js';
import { askToReplace } from './ask-to-replace.js';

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
