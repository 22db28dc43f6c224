// The rules that the writer and both readers share: a file that would not be read back is never
// written. Pure: no DOM.
import { validMark } from '../../pdf/index.js';
import { validHeader, isDate, textOK } from '../project-data/validate.js';
import { MAX_PHOTOS, MAX_PICTURE, MAX_LOGO, MAX_MARKS, MAX_RAW, MAX_CAPTION } from '../project/limits.js';
import { Notice } from '../shell/notice.js';
import { FORMAT, IMAGE_TYPES, QUALITY_NAMES, INVALID, TOO_MUCH_DATA } from './format.js';

/** Members of the top-level object, in the order they are written. */
export const TOP_MEMBERS = Object.freeze([
  'format', 'version', 'project', 'location', 'date', 'author', 'logo', 'perPage', 'quality', 'photos',
]);
export const PHOTO_MEMBERS = Object.freeze({
  1: Object.freeze(['src', 'caption', 'date', 'marks']),
  2: Object.freeze(['type', 'size', 'caption', 'date', 'marks']),
});
export const PART_MEMBERS = Object.freeze(['type', 'size']);

/**
 * True when `value` is an object (not null, not an array) with exactly the listed members.
 * @param {unknown} value
 * @param {readonly string[]} members
 * @returns {value is Record<string, any>}
 */
export function schema(value, members) {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  return keys.length === members.length && members.every((m) => Object.hasOwn(value, m));
}

/**
 * The part rules on `type` and `size`, without the member test.
 * @param {Record<string, any>} part
 * @param {number} limit
 */
function partFields(part, limit) {
  return IMAGE_TYPES.includes(part.type) && Number.isSafeInteger(part.size) && part.size > 23 && part.size <= limit;
}

/**
 * A binary part's description: exactly `type` and `size`, a known image type, 24 to `limit` bytes.
 * @param {unknown} part
 * @param {number} limit
 */
export function validPart(part, limit) {
  return schema(part, PART_MEMBERS) && partFields(part, limit);
}

/** @param {unknown} marks */
function validMarks(marks) {
  return Array.isArray(marks) && marks.length <= MAX_MARKS && marks.every((m) => validMark(m));
}

/**
 * Checks a parsed or prepared project description of version 1 or 2; fails with a `Notice`.
 * `refused` gives the message for the first failing photo entry (by index); a file read gets the
 * general one.
 * @param {unknown} data
 * @param {1 | 2} version
 * @param {(index: number, entry: any) => string} [refused]
 */
export function validateProject(data, version, refused = () => INVALID) {
  const top =
    schema(data, TOP_MEMBERS) &&
    data.format === FORMAT &&
    data.version === version &&
    ['project', 'location', 'date', 'author'].every((k) => typeof data[k] === 'string') &&
    validHeader(/** @type {any} */ (data)) &&
    (data.perPage === 2 || data.perPage === 4) &&
    QUALITY_NAMES.includes(data.quality) &&
    Array.isArray(data.photos) &&
    data.photos.length <= MAX_PHOTOS &&
    (data.logo === null || (version === 1 ? typeof data.logo === 'string' : validPart(data.logo, MAX_LOGO)));
  if (!top) throw new Notice(INVALID);

  const members = PHOTO_MEMBERS[version];
  let sum = 0;
  for (const [index, entry] of /** @type {any[]} */ (data.photos).entries()) {
    const ok =
      schema(entry, members) &&
      textOK(entry.caption, MAX_CAPTION) &&
      typeof entry.date === 'string' &&
      isDate(entry.date) &&
      validMarks(entry.marks) &&
      (version === 1 || partFields(entry, MAX_PICTURE));
    if (!ok) throw new Notice(refused(index, entry));
    if (version === 2) sum += entry.size;
  }
  if (sum > MAX_RAW) throw new Notice(TOO_MUCH_DATA);
}
