// The mark record: one marking on a photo, in fractions of the upright (and turned) picture.
// Pure: no DOM, so the project file reader can use the same check.
import { textOK } from './text-rules.js';

/**
 * A mark. Every kind has `type`; the members of each kind are listed in `MARK_KINDS`.
 * - "arrow", "ellipse", "rect": from (`x1`, `y1`) to (`x2`, `y2`), an arrow's head at the end.
 * - "number": a numbered circle at (`x1`, `y1`) with a leader line to (`x2`, `y2`) when that is
 *   far enough away; its number is its place among the photo's number marks, not stored.
 * - "label": the `text` on a light box at (`x1`, `y1`), leader line as "number".
 * - "freehand": a smoothed line through `points`, x and y in turn.
 * - "redact": the box from (`x1`, `y1`) to (`x2`, `y2`) filled black, above every other mark.
 * @typedef {object} Mark
 * @property {string} type
 * @property {'red'|'yellow'} [color]
 * @property {number} [x1] start x, fraction of the upright width
 * @property {number} [y1] start y, fraction of the upright height
 * @property {number} [x2] end x (an arrow's head)
 * @property {number} [y2] end y
 * @property {string} [text] a label's text
 * @property {number[]} [points] a freehand line's points, x1, y1, x2, y2, …
 */

/** Longest label text, in UTF-16 code units. */
export const MAX_LABEL = 60;
/** Most points of a freehand line (twice as many numbers). */
export const MAX_POINTS = 500;

const BOX = Object.freeze(['type', 'color', 'x1', 'y1', 'x2', 'y2']);

/** The members of each kind of mark, in record order. */
export const MARK_KINDS = Object.freeze({
  arrow: BOX,
  ellipse: BOX,
  rect: BOX,
  number: BOX,
  label: Object.freeze([...BOX, 'text']),
  freehand: Object.freeze(['type', 'color', 'points']),
  redact: Object.freeze(['type', 'x1', 'y1', 'x2', 'y2']),
});

/** The first three kinds, which every project file version holds. */
export const MARK_TYPES = Object.freeze(['arrow', 'ellipse', 'rect']);

/** @type {readonly string[]} */
export const MARK_COLORS = Object.freeze(['red', 'yellow']);

/** The six members of the first kinds, in record order. */
export const MARK_FIELDS = BOX;

/**
 * A coordinate a mark may hold: a finite number from 0 to 1 inclusive.
 * @param {unknown} v
 * @returns {v is number}
 */
export function isFraction(v) {
  return typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1;
}

/**
 * Makes a mark of one of the box kinds with its fields in record order.
 * @param {string} type
 * @param {string} color
 * @param {number} x1
 * @param {number} y1
 * @param {number} x2
 * @param {number} y2
 * @returns {Mark}
 */
export function makeMark(type, color, x1, y1, x2, y2) {
  return /** @type {Mark} */ ({ type, color, x1, y1, x2, y2 });
}

/**
 * A copy of a valid mark with exactly its kind's members, in record order.
 * @param {Mark} mark
 * @returns {Mark}
 */
export function copyMark(mark) {
  const members = MARK_KINDS[/** @type {keyof typeof MARK_KINDS} */ (mark.type)] ?? BOX;
  /** @type {Record<string, any>} */
  const copy = {};
  for (const m of members) {
    const value = /** @type {Record<string, any>} */ (mark)[m];
    copy[m] = Array.isArray(value) ? value.slice() : value;
  }
  return /** @type {Mark} */ (copy);
}

/**
 * Marks moved with their picture by `quarters` quarter turns clockwise (negative: the other
 * way); a point (x, y) goes to (1 − y, x) per turn. Four turns give the marks back exactly only
 * when made in one call, so callers turn the marks they started from by the whole count.
 * @param {readonly Mark[]} marks
 * @param {number} quarters
 * @returns {Mark[]}
 */
export function turnMarks(marks, quarters) {
  const q = ((quarters % 4) + 4) % 4;
  /** @param {number} x @param {number} y @returns {[number, number]} */
  const turn = (x, y) => (q === 1 ? [1 - y, x] : q === 2 ? [1 - x, 1 - y] : q === 3 ? [y, 1 - x] : [x, y]);
  return marks.map((mark) => {
    const m = /** @type {Record<string, any>} */ (copyMark(mark));
    if (Array.isArray(m.points)) {
      for (let i = 0; i + 1 < m.points.length; i += 2) [m.points[i], m.points[i + 1]] = turn(m.points[i], m.points[i + 1]);
    }
    if ('x1' in m) [m.x1, m.y1] = turn(m.x1, m.y1);
    if ('x2' in m) [m.x2, m.y2] = turn(m.x2, m.y2);
    return /** @type {Mark} */ (m);
  });
}

/** @param {Record<string, unknown>} r @param {string} member */
function memberOK(r, member) {
  const v = r[member];
  switch (member) {
    case 'type':
      return true;
    case 'color':
      return typeof v === 'string' && MARK_COLORS.includes(v);
    case 'text':
      return typeof v === 'string' && v.length > 0 && textOK(v, MAX_LABEL);
    case 'points':
      return Array.isArray(v) && v.length >= 4 && v.length <= 2 * MAX_POINTS && v.length % 2 === 0 && v.every(isFraction);
    default:
      return isFraction(v);
  }
}

/**
 * True for a known kind with exactly its members, each within its rule: a known colour, finite
 * coordinates from 0 to 1, a label text of 1 to 60 characters without control characters other
 * than TAB, LF and CR, 2 to 500 freehand points. `kinds` limits the kinds accepted. Used on marks
 * read from project files, which may come from anywhere.
 * @param {unknown} m
 * @param {readonly string[]} [kinds]
 * @returns {m is Mark}
 */
export function validMark(m, kinds = Object.keys(MARK_KINDS)) {
  if (typeof m !== 'object' || m === null || Array.isArray(m)) return false;
  const r = /** @type {Record<string, unknown>} */ (m);
  if (typeof r.type !== 'string' || !kinds.includes(r.type) || !Object.hasOwn(MARK_KINDS, r.type)) return false;
  const members = MARK_KINDS[/** @type {keyof typeof MARK_KINDS} */ (r.type)];
  const keys = Object.keys(r);
  if (keys.length !== members.length || !members.every((k) => Object.hasOwn(r, k))) return false;
  return members.every((k) => memberOK(r, k));
}
