// The `pdf` script: the report writer and the one mark drawing routine (the marks themselves
// belong to the model).
export { drawMarks, drawPreview } from './draw-marks.js';
export { MAIL_LIMIT, createPDF, encodeImage, fingerprint, planEdge } from './report.js';
export { reportPageCount } from './page-count.js';
// What the Word report shares with this one: the images, the layout's measures and the texts.
export { HERE, indexPlans, photosAhead, plansShown, qualityLevels, mailLevels, logoLevel } from './report.js';
export { A4, across, margin, bodyWidth, bodyBottom, bodyBottomOf, gap, sheet, header, headerTitle, headerFields, logoCell, photoNumber } from './layout.js';
export { MARKER_OUTLINE, MARKER_RADIUS, PLAN_EDGE, markerBox, planLayout, planPageSize, planTitle } from './plan-page.js';
export { typography, shorten } from './typography.js';
export { clean } from './text.js';
export { coverRows, coverLogoCell, captureSpan, createdText } from './cover.js';
export { cell as indexCell, columns, planColumns, rowsPerPage, indexPageCount, INDEX_TITLE, CHECK_SENTENCE, FINGERPRINT_DIGITS } from './photo-index.js';
export { CREATOR } from './outline.js';
