// Project files: the version 2 container (written and read), version 1 JSON (read only), the
// rules both share, and the checked project data for the saving flows.
import { readHeader } from '../../flows/read-header.js';
import { prepareManifest } from './writer.js';
import { state } from '../../model/index.js';

export {
  PROJECT_HEAD, PROJECT_END,
  INVALID, TOO_MUCH_DATA, MANIFEST_DAMAGED, INCOMPLETE, GONE, JSON_TOO_BIG, NOT_READABLE, BAD_CAPTION,
} from './format.js';
export { validateProject } from './validate.js';
export { prepareManifest, writeProject, placesOf } from './writer.js';
export { openProjectFile } from './reader.js';
export { readProject, loadProject, OPENING } from '../../flows/load-project.js';
export { readHeader };

/**
 * Prepares the open project for "Speichern": the photo list at this moment, the checked project
 * data, logo and options, the manifest checked and encoded. Fails with a `Notice` before any
 * dialog is shown.
 * @returns {import('./writer.js').PreparedProject}
 */
export function prepareProject() {
  return prepareManifest({ header: readHeader(), logo: state.logo, options: state.options, photos: state.photos });
}
