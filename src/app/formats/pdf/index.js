// The `pdf` script: the report writer and the one mark drawing routine (the marks themselves
// belong to the model).
export { drawMarks, drawPreview } from './draw-marks.js';
export { MAIL_LIMIT, createPDF, encodeImage, fingerprint } from './report.js';
export { reportPageCount } from './page-count.js';
