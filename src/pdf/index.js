// The `pdf` script: the report writer and the one mark drawing routine.
export {
  MAX_MARKS, MAX_LABEL, MAX_POINTS, MARK_KINDS, MARK_TYPES, MARK_COLORS, MARK_FIELDS, isFraction, makeMark, copyMark, turnMarks, validMark,
} from './marks.js';
export { drawMarks, drawPreview, strokeWidth, numberRadius, labelSize } from './draw-marks.js';
export { Pdf, FILE_HEADER } from './writer.js';
export { extra, codes, clean, codeOf, textBytes, unicodeMap, fontDictionary } from './text.js';
export { typography, shorten } from './typography.js';
export {
  A4, margin, bodyWidth, gap, bodyBottom, ink, blue, muted, amber, line, mat,
  number, sheet, dateText, photoNumber, logoCell, header, photoGrid, footer,
} from './layout.js';
export { qualityLevels, logoLevel, imageObject, createPDF } from './report.js';
