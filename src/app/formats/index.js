// Formats, above media: the project file as a codec over bytes and the model's snapshot, the
// PDF report (the `pdf` script) taking its pictures encoded, and the picture pool that encodes
// them off the interface's thread.
export { MAIL_LIMIT, createPDF, drawMarks, drawPreview, reportPageCount } from './pdf/index.js';
export { BAD_HEADER, FORMAT, GONE } from './project-file/format.js';
export { PROJECT_END, PROJECT_HEAD, openProjectFile, placesOf, prepareManifest, validateProject, writeProject } from './project-file/index.js';
export { LATEST, PHOTO, TOP } from './project-file/validate.js';
export { endPictureWorkers, inOrder, jobsAtOnce, perform, pictureWorkers, reportRenderer } from './workers/index.js';
