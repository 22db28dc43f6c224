export { MAIL_LIMIT, createPDF, drawMarks, drawPreview, reportPageCount } from './pdf/index.js';
export { BAD_HEADER, FORMAT, GONE } from './project-file/format.js';
export { PROJECT_END, PROJECT_HEAD, openProjectFile, placesOf, prepareManifest, validateProject, writeProject } from './project-file/index.js';
export { LATEST, PHOTO, TOP } from './project-file/validate.js';
export { endPictureWorkers, inOrder, jobsAtOnce, perform, pictureWorkers, reportRenderer } from './workers/index.js';
