// The command "Neu": an empty project with today's date.
import { closeProject } from './replace-project.js';
import { dismiss } from '../shell/index.js';
import { today } from '../model/index.js';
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
