// The mark record: one arrow, ellipse or rectangle on a photo, in fractions of the upright picture.
// Pure: no DOM, so the project file reader can use the same check.

/**
 * @typedef {object} Mark
 * @property {'arrow'|'ellipse'|'rect'} type
 * @property {'red'|'yellow'} color
 * @property {number} x1 start x, fraction of the upright width
 * @property {number} y1 start y, fraction of the upright height
 * @property {number} x2 end x (an arrow's head)
 * @property {number} y2 end y
 */

/** Most marks on one photo. */
export const MAX_MARKS = 150;

/** @type {readonly string[]} */
export const MARK_TYPES = Object.freeze(['arrow', 'ellipse', 'rect']);

/** @type {readonly string[]} */
export const MARK_COLORS = Object.freeze(['red', 'yellow']);

/** The six members of a mark, in record order. */
export const MARK_FIELDS = Object.freeze(['type', 'color', 'x1', 'y1', 'x2', 'y2']);

/**
 * A coordinate a mark may hold: a finite number from 0 to 1 inclusive.
 * @param {unknown} v
 * @returns {v is number}
 */
export function isFraction(v) {
  return typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1;
}

/**
 * Makes a mark with its fields in record order.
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
 * True for exactly the six members, a known type and colour and four coordinates from 0 to 1.
 * Used on marks read from project files, which may come from anywhere.
 * @param {unknown} m
 * @returns {m is Mark}
 */
export function validMark(m) {
  if (typeof m !== 'object' || m === null || Array.isArray(m)) return false;
  const keys = Object.keys(m);
  if (keys.length !== MARK_FIELDS.length || !MARK_FIELDS.every((k) => Object.hasOwn(m, k))) return false;
  const r = /** @type {Record<string, unknown>} */ (m);
  return (
    typeof r.type === 'string' &&
    MARK_TYPES.includes(r.type) &&
    typeof r.color === 'string' &&
    MARK_COLORS.includes(r.color) &&
    isFraction(r.x1) &&
    isFraction(r.y1) &&
    isFraction(r.x2) &&
    isFraction(r.y2)
  );
}
