// A project file dropped on the window (where the page gets the dropped files themselves) opens
// as if chosen in "Öffnen"; the other dropped files are taken in as photos after it.
import { openProject } from './open-flow.js';
import { run, notify } from '../shell/index.js';
import { givenFile } from '../host/index.js';
import { addPhotos, ADDING } from './add-photos.js';
import { isProjectName, ONE_PROJECT } from './receive-files.js';

/**
 * Takes a drop that holds a project file; false (nothing done) when it holds none.
 * @param {File[]} files
 */
export function takeDroppedFiles(files) {
  const projects = files.filter((file) => isProjectName(file.name));
  if (projects.length === 0) return false;
  const images = files.filter((file) => !isProjectName(file.name));
  (async () => {
    await openProject(givenFile(projects[0], { chosen: false }));
    if (images.length > 0) await run(ADDING, () => addPhotos(images));
    if (projects.length > 1) notify(ONE_PROJECT, { persistent: true });
  })();
  return true;
}
