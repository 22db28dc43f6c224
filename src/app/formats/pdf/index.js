// The `pdf` script: the report writer and the one mark drawing routine.
export { MAX_LABEL, MAX_POINTS, makeMark, copyMark, turnMarks, validMark } from '../../model/marks.js';
export { drawMarks, drawPreview } from './draw-marks.js';
export { MAIL_LIMIT, createPDF, encodeImage } from './report.js';
export { reportPageCount } from './page-count.js';
