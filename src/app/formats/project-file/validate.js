// The rules that the writer and both readers share: a file that would not be read back is never
// written. Every version's members and values are listed here, in the tables below, so a newer
// version grows by rows, not by code. Pure: no DOM.
import {
  validMark, validHeader, isDate, textOK, planNameOK, positionOK,
  MAX_PHOTOS, MAX_PICTURE, MAX_LOGO, MAX_MARKS, MAX_RAW, MAX_CAPTION, MAX_FILE_NAME, MAX_PLANS, MAX_PLAN_BYTES, PLAN_TYPES, Notice,
} from '../../model/index.js';
import { FORMAT, IMAGE_TYPES, INVALID, TOO_MUCH_DATA } from './format.js';

/** Versions that are read; the writer uses the lowest from `WRITTEN` that holds the project. */
export const VERSIONS = Object.freeze([1, 2, 3, 4]);
export const WRITTEN = Object.freeze([2, 3, 4]);
export const LATEST = 4;

/**
 * The values of a closed set and the first version that has each one.
 * @type {Readonly<Record<'quality' | 'mark' | 'turn', readonly (readonly [unknown, number])[]>>}
 */
export const VALUES = Object.freeze({
  quality: [['compact', 1], ['standard', 1], ['high', 1], ['email', 3]],
  mark: [
    ['arrow', 1], ['ellipse', 1], ['rect', 1],
    ['number', 3], ['label', 3], ['freehand', 3], ['redact', 3],
  ],
  turn: [[0, 3], [1, 3], [2, 3], [3, 3]],
});

/**
 * The values of `set` that `version` has.
 * @param {keyof typeof VALUES} set
 * @param {number} version
 */
export function valuesOf(set, version) {
  return VALUES[set].filter(([, since]) => since <= version).map(([value]) => value);
}

/**
 * One member of an object of the file: its name, the versions that have it (`since` to `until`),
 * its rule (given the object that holds it and the whole manifest), and for a member that not
 * every written version has, the value that lets a lower version leave it out (`plain`; a list
 * when it is empty), or `dropped` when a lower version leaves it out whatever it holds (what it
 * holds is then not kept).
 * @typedef {object} Member
 * @property {string} name
 * @property {number} since
 * @property {number} [until]
 * @property {(value: any, version: number, entry: any, manifest: any) => boolean} rule
 * @property {unknown} [plain]
 * @property {boolean} [dropped]
 */

/** @param {unknown} v */
const isText = (v) => typeof v === 'string';
/** @param {any} v @param {number} limit */
const sizeOK = (v, limit) => Number.isSafeInteger(v) && v > 23 && v <= limit;
/** @param {unknown} v */
const isFlag = (v) => typeof v === 'boolean';
/** A file name: the caption's characters on one line. @param {unknown} v */
const nameOK = (v) => textOK(v, MAX_FILE_NAME) && !/[\r\n]/.test(/** @type {string} */ (v));

/** Members of the top-level object, in the order they are written. @type {readonly Member[]} */
export const TOP = Object.freeze([
  { name: 'format', since: 1, rule: (v) => v === FORMAT },
  { name: 'version', since: 1, rule: (v, version) => v === version },
  { name: 'project', since: 1, rule: isText },
  { name: 'location', since: 1, rule: isText },
  { name: 'date', since: 1, rule: isText },
  { name: 'author', since: 1, rule: isText },
  {
    name: 'logo',
    since: 1,
    rule: (v, version) => v === null || (version === 1 ? typeof v === 'string' : validPart(v, MAX_LOGO)),
  },
  { name: 'perPage', since: 1, rule: (v) => v === 2 || v === 4 },
  { name: 'quality', since: 1, rule: (v, version) => valuesOf('quality', version).includes(v) },
  { name: 'cover', since: 3, rule: isFlag, plain: false },
  { name: 'index', since: 3, rule: isFlag, plain: false },
  { name: 'plans', since: 4, rule: (v, version) => validPlans(v, version), plain: Object.freeze([]) },
  { name: 'photos', since: 1, rule: (v) => Array.isArray(v) && v.length <= MAX_PHOTOS },
]);

/** Members of a photo entry, in the order they are written. @type {readonly Member[]} */
export const PHOTO = Object.freeze([
  // A data URL, tested when it is unpacked.
  { name: 'src', since: 1, until: 1, rule: () => true },
  { name: 'type', since: 2, rule: (v) => IMAGE_TYPES.includes(v) },
  { name: 'size', since: 2, rule: (v) => sizeOK(v, MAX_PICTURE) },
  { name: 'caption', since: 1, rule: (v) => textOK(v, MAX_CAPTION) },
  { name: 'date', since: 1, rule: (v) => typeof v === 'string' && isDate(v) },
  { name: 'marks', since: 1, rule: (v, version) => validMarks(v, version) },
  { name: 'name', since: 3, rule: nameOK, plain: '', dropped: true },
  { name: 'turn', since: 3, rule: (v, version) => valuesOf('turn', version).includes(v), plain: 0 },
  { name: 'position', since: 4, rule: (v, _version, _entry, manifest) => validPosition(v, manifest), plain: null },
]);

/** Members of a plan entry, in the order they are written. @type {readonly Member[]} */
export const PLAN = Object.freeze([
  { name: 'name', since: 4, rule: planNameOK },
  { name: 'type', since: 4, rule: (v) => /** @type {readonly unknown[]} */ (PLAN_TYPES).includes(v) },
  { name: 'size', since: 4, rule: (v) => sizeOK(v, MAX_PLAN_BYTES) },
  // A PDF's page from 1; an image has one.
  { name: 'page', since: 4, rule: (v, _version, entry) => Number.isSafeInteger(v) && v >= 1 && (v === 1 || entry.type === 'application/pdf') },
]);

export const POSITION_MEMBERS = Object.freeze(['plan', 'x', 'y', 'angle']);

/** Whether `version` has `member`. @param {Member} member @param {number} version */
const inVersion = (member, version) => member.since <= version && (member.until ?? Infinity) >= version;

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
 * A binary part's description: exactly `type` and `size`, a known image type, 24 to `limit` bytes.
 * @param {unknown} part
 * @param {number} limit
 */
export function validPart(part, limit) {
  return schema(part, PART_MEMBERS) && IMAGE_TYPES.includes(part.type) && sizeOK(part.size, limit);
}

/** @param {unknown} marks @param {number} version */
function validMarks(marks, version) {
  const kinds = /** @type {string[]} */ (valuesOf('mark', version));
  return Array.isArray(marks) && marks.length <= MAX_MARKS && marks.every((m) => validMark(m, kinds));
}

/** @param {unknown} plans @param {number} version */
function validPlans(plans, version) {
  return Array.isArray(plans) && plans.length <= MAX_PLANS && plans.every((p) => fits(p, PLAN, version));
}

/**
 * Nowhere (null), or a place on one of the manifest's plans: its index there, then the position.
 * @param {unknown} position
 * @param {any} manifest
 */
function validPosition(position, manifest) {
  if (position === null) return true;
  if (!schema(position, POSITION_MEMBERS)) return false;
  const { plan } = position;
  return Number.isInteger(plan) && plan >= 0 && plan < manifest.plans.length && positionOK(/** @type {any} */ (position));
}

/**
 * True when `value` has exactly the members of `version` in `table`, each passing its rule.
 * @param {unknown} value
 * @param {readonly Member[]} table
 * @param {number} version
 * @param {any} [manifest] the whole manifest, for rules that refer to other members
 * @returns {value is Record<string, any>}
 */
function fits(value, table, version, manifest = value) {
  const rows = table.filter((m) => inVersion(m, version));
  return (
    schema(value, rows.map((m) => m.name)) &&
    rows.every((m) => m.rule(/** @type {any} */ (value)[m.name], version, value, manifest))
  );
}

/**
 * Checks a parsed or prepared project description of any read version; fails with a `Notice`.
 * `refused` gives the message for the first failing photo entry (by index); a file read gets the
 * general one.
 * @param {unknown} data
 * @param {number} version
 * @param {(index: number, entry: any) => string} [refused]
 */
export function validateProject(data, version, refused = () => INVALID) {
  if (!VERSIONS.includes(version)) throw new Notice(INVALID);
  if (!fits(data, TOP, version) || !validHeader(/** @type {any} */ (data))) throw new Notice(INVALID);

  let sum = 0;
  for (const [index, entry] of /** @type {any[]} */ (data.photos).entries()) {
    if (!fits(entry, PHOTO, version, data)) throw new Notice(refused(index, entry));
    if (version > 1) sum += entry.size;
  }
  // The plans' bytes share the photos' limit: the file must stay within what a save can write.
  for (const plan of /** @type {any[]} */ (/** @type {any} */ (data).plans ?? [])) sum += plan.size;
  if (sum > MAX_RAW) throw new Notice(TOO_MUCH_DATA);
}

/**
 * Whether `value` is a member's value that means "not used".
 * @param {unknown} value
 * @param {unknown} plain
 */
function isPlain(value, plain) {
  return Array.isArray(plain) ? Array.isArray(value) && value.length === 0 : value === plain;
}

/**
 * `full`, an object with every member of the latest version, as `version` writes it: members in
 * table order, `version`'s own only; null when it holds something `version` cannot.
 * @param {Record<string, any>} full
 * @param {readonly Member[]} table
 * @param {number} version
 */
export function shapeFor(full, table, version) {
  /** @type {Record<string, any>} */
  const out = {};
  for (const m of table) {
    if (inVersion(m, version)) out[m.name] = full[m.name];
    else if (Object.hasOwn(full, m.name) && !m.dropped && !isPlain(full[m.name], m.plain)) return null;
  }
  return out;
}
