// The command "Neu": an empty project with today's date.
import { closeProject } from '../model/index.js';
import { dismiss } from '../shell/notify.js';
import { today } from '../model/today.js';
import { askToReplace } from './ask-to-replace.js';

export async function newProject() {
  if (!(await askToReplace())) return;
  dismiss();
  closeProject(today());
  document.getElementById('project')?.focus();
}

export function bindNewProject() {
  document.getElementById('new')?.addEventListener('click', newProject);
}
