// The model, the lowest layer: the project with its history, photos and marks, the text rules,
// labels, limits and the `Notice` convention. Pure: no DOM, and nothing of a higher layer.
import { createProject } from './model.js';

export { MAX_PHOTOS, MAX_PICTURE, MAX_RAW, MAX_MARKS, MAX_CAPTION } from './limits.js';
export { badgeText, pageEstimate, displayDate, NO_DATE, clampCaption } from './labels.js';

/** @typedef {import('./model.js').ProjectChange} ProjectChange */
/** @typedef {import('./model.js').ProjectStep} ProjectStep */

/**
 * The open project, one for the window's lifetime. Marked pure so that the scripts which use
 * the model's rules but no project (the report writer, the picture worker) are bundled without it.
 */
export const state = /* @__PURE__ */ createProject();

export { fileName } from './file-name.js';
export { MAX_EDGE, MAX_FILE_NAME, MAX_LOGO, MAX_PIXELS, MiB } from './limits.js';
export { MAX_LABEL, MAX_POINTS, copyMark, isFraction, makeMark, turnMarks, validMark } from './marks.js';
export { INVALID_PROJECT, Notice, check, hostNotice } from './notice.js';
export { HEADER_KEYS, clean, cleanText, isDate, textOK, validHeader } from './text-rules.js';
export { today } from './today.js';
export { MAX_TEXT_BLOCKS, MAX_TEXT_BLOCK_FILE } from './limits.js';
export { blockFile, blockText, fileLines, matchingBlocks, mergeBlocks, mergeSummary, readBlocks, wordStart } from './text-blocks.js';
export { MAX_PLANS, MAX_PLAN_BYTES, MAX_PLAN_NAME, MAX_PLAN_POINTS } from './limits.js';
export { PLAN_TYPES, MARKER_RED, MARKER_UNDER, listedPosition, markerShape, photoNumbersLine, planNameOK, planNameOf, positionOK, wholeAngle } from './plans.js';
