// Formats, above media: the project file as a codec over bytes and the model's snapshot, the
// PDF report (the `pdf` script) taking its pictures encoded, the report as a Word document, and the picture pool that encodes
// them off the interface's thread.
export { MAIL_LIMIT, createPDF, drawMarks, drawPreview, fingerprint, planEdge, reportPageCount } from './pdf/index.js';
export { originalName, zipOriginals } from './originals/index.js';
export { writeWordReport } from './docx/index.js';
export {
  PROJECT_HEAD, PROJECT_END, FORMAT, BAD_HEADER, GONE, TOP, PHOTO, PLAN, LATEST,
  validateProject, prepareManifest, writeProject, placesOf, openProjectFile,
} from './project-file/index.js';
export { endPictureWorkers, inOrder, jobsAtOnce, perform, pictureWorkers, reportRenderer } from './workers/index.js';
