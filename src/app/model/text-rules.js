// The rules for text: the project data's, and the cleaning of any user text for the page. Pure:
// the project file reader and writer and the report use them too.
import { MAX_HEADER_TEXT } from './limits.js';

/** The header fields in the fixed order of every record that stores them. */
export const HEADER_KEYS = /** @type {const} */ (['project', 'location', 'date', 'author']);

// Control characters that no stored text may hold; tab, line feed and carriage return may.
const FORBIDDEN = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;
// Characters that act as line breaks in pasted text (vertical tab and form feed from word
// processors, NEL, the Unicode line and paragraph separators); CR LF counts as one break.
const BREAKS = /\r\n|[\n\r\u000b\u000c\u0085\u2028\u2029]/g;
const FORBIDDEN_ALL = new RegExp(FORBIDDEN.source, 'g');
const DATE_SHAPE = /^\d{4}-\d{2}-\d{2}$/;

/**
 * Empty text, or "YYYY-MM-DD" of a real day of the proleptic Gregorian calendar from 0001 on.
 * @param {unknown} value
 */
export function isDate(value) {
  if (value === '') return true;
  if (typeof value !== 'string' || !DATE_SHAPE.test(value) || value.startsWith('0000')) return false;
  const [year, month, day] = value.split('-').map(Number);
  const instant = new Date(0);
  // setUTCFullYear, unlike Date.UTC, does not move the years 0001 to 0099 into the 1900s.
  instant.setUTCFullYear(year, month - 1, day);
  instant.setUTCHours(0, 0, 0, 0);
  const back = [
    String(instant.getUTCFullYear()).padStart(4, '0'),
    String(instant.getUTCMonth() + 1).padStart(2, '0'),
    String(instant.getUTCDate()).padStart(2, '0'),
  ].join('-');
  return back === value;
}

/**
 * Text within `limit` UTF-16 code units and free of the forbidden control characters.
 * @param {unknown} value
 * @param {number} limit
 */
export function textOK(value, limit) {
  return typeof value === 'string' && value.length <= limit && !FORBIDDEN.test(value);
}

/**
 * `text` made storable: in a multi-line text every line break becomes LF (CR and CR LF stay, the
 * file allows them), in a single-line text one space, as a pasted break becomes there; any other
 * forbidden character goes.
 * @param {string} text
 * @param {boolean} singleLine
 */
export function cleanText(text, singleLine) {
  const breaks = text.replace(BREAKS, (b) => (singleLine ? ' ' : b === '\r\n' || b === '\r' ? b : '\n'));
  return breaks.replace(FORBIDDEN_ALL, '');
}

/** @param {unknown} value */
function lineOK(value) {
  return textOK(value, MAX_HEADER_TEXT) && !/[\r\n]/.test(/** @type {string} */ (value));
}

/**
 * Whether all four fields of a header record pass their rules.
 * @param {any} record
 */
export function validHeader(record) {
  if (typeof record !== 'object' || record === null) return false;
  return isDate(record.date) && lineOK(record.project) && lineOK(record.location) && lineOK(record.author);
}

// White space and control characters; each run becomes one space.
const blank = /[\u0000-\u0020\u007f-\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+/g;
const hyphens = /[\u00ad\u2010\u2011\u2212]/g;

/**
 * Cleans any value for the page: NFC, runs of white space and control characters to one
 * space, hyphen variants to "-", capital sharp s to "SS", no spaces at the ends.
 * @param {unknown} value
 * @returns {string}
 */
export function clean(value) {
  if (value === undefined || value === null) return '';
  let text = String(value).normalize('NFC')
    .replace(blank, ' ')
    .replace(hyphens, '-');
  // "SS" may compose with a following accent; normalise once more so cleaning stays idempotent.
  if (text.includes('\u1e9e')) text = text.replace(/\u1e9e/g, 'SS').normalize('NFC');
  return text.replace(/^ +| +$/g, '');
}
