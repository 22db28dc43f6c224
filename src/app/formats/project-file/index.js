// Project files: the container of versions 2 to 4 (written and read), version 1 JSON (read only), and the
// rules both share; bytes and the model's snapshot in, bytes and checked data out.
export {
  PROJECT_HEAD, PROJECT_END, FORMAT, BAD_HEADER,
  INVALID, TOO_MUCH_DATA, MANIFEST_DAMAGED, INCOMPLETE, GONE, JSON_TOO_BIG, NOT_READABLE, BAD_CAPTION,
} from './format.js';
export { validateProject, TOP, PHOTO, PLAN, LATEST } from './validate.js';
export { prepareManifest, writeProject, placesOf } from './writer.js';
export { openProjectFile } from './reader.js';

