// The `pdf` script: the report writer and the one mark drawing routine.
export {
  MAX_LABEL, MAX_POINTS, MARK_KINDS, MARK_TYPES, MARK_COLORS, MARK_FIELDS, isFraction, makeMark, copyMark, turnMarks, validMark,
} from './marks.js';
export { drawMarks, drawPreview, strokeWidth, numberRadius, labelSize } from './draw-marks.js';
export { Pdf, FILE_HEADER } from './writer.js';
export { extra, codes, clean, codeOf, textBytes, textString, unicodeMap, fontDictionary } from './text.js';
export { typography, shorten } from './typography.js';
export {
  A4, margin, bodyWidth, gap, bodyBottom, ink, blue, muted, amber, line, mat,
  number, sheet, photoNumber, logoCell, header, photoGrid, footer,
} from './layout.js';
export { qualityLevels, logoLevel, MAIL_LIMIT, mailLevels, encodeImage, imageObject, fingerprint, createPDF } from './report.js';
export { captureSpan, createdText, coverPage } from './cover.js';
export { indexPage, indexPageCount, rowsPerPage, columns, CHECK_SENTENCE, INDEX_TITLE, FINGERPRINT_DIGITS } from './photo-index.js';
export { photoEntryTitle, writeOutline, writeInfo, pdfDate, CREATOR } from './outline.js';
