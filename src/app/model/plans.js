// Rules of plans and positions that the dialog, the report and the file share. Pure.
import { cleanText, textOK } from './text-rules.js';
import { MAX_PLAN_NAME } from './limits.js';

/** Media types a plan may have. */
export const PLAN_TYPES = Object.freeze(['image/jpeg', 'image/png', 'image/webp', 'application/pdf']);

/**
 * A plan's name: one line, the caption's characters, at most 60 characters.
 * @param {unknown} value
 */
export function planNameOK(value) {
  return textOK(value, MAX_PLAN_NAME) && !/[\r\n]/.test(/** @type {string} */ (value));
}

/**
 * The name a plan gets from its file: the file name without its extension, made storable and
 * cut to 60 characters between characters; "Plan" when nothing is left.
 * @param {string} file
 */
export function planNameOf(file) {
  const base = file.slice(Math.max(file.lastIndexOf('/'), file.lastIndexOf('\\')) + 1);
  let name = cleanText(base.replace(/\.[^.]*$/, ''), true).trim();
  if (name.length > MAX_PLAN_NAME) {
    name = name.slice(0, MAX_PLAN_NAME);
    const last = name.charCodeAt(name.length - 1);
    if (last >= 0xd800 && last <= 0xdbff) name = name.slice(0, -1);
    name = name.trimEnd();
  }
  return name || 'Plan';
}

/**
 * A position's members are in range: fractions 0 to 1, a whole angle 0 to 359.
 * @param {{ x: unknown, y: unknown, angle: unknown }} position
 */
export function positionOK({ x, y, angle }) {
  const fraction = (/** @type {unknown} */ v) => typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1;
  return fraction(x) && fraction(y) && Number.isInteger(angle) && /** @type {number} */ (angle) >= 0 && /** @type {number} */ (angle) <= 359;
}

/**
 * A photo's position when its plan is one of `plans`, else null: a position left on a plan that
 * is gone counts as none.
 * @param {{ position?: import('./photo-item.js').PlanPosition | null }} item
 * @param {readonly import('./photo-item.js').Plan[]} plans
 */
export function listedPosition(item, plans) {
  return item.position && plans.includes(item.position.plan) ? item.position : null;
}

/**
 * An angle in whole degrees 0 to 359.
 * @param {number} degrees
 */
export function wholeAngle(degrees) {
  const a = Math.round(degrees) % 360;
  return a < 0 ? a + 360 : a;
}

/**
 * The photo numbers on a plan as the report's line under it: "Fotos 1, 2, 5 – 7" (runs of three
 * or more as a range), "Foto 4" for one.
 * @param {number[]} numbers 1-based, any order
 */
export function photoNumbersLine(numbers) {
  const sorted = [...new Set(numbers)].sort((a, b) => a - b);
  /** @type {string[]} */
  const parts = [];
  for (let i = 0; i < sorted.length; ) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j += 1;
    if (j - i >= 2) parts.push(`${sorted[i]} – ${sorted[j]}`);
    else for (let k = i; k <= j; k += 1) parts.push(String(sorted[k]));
    i = j + 1;
  }
  return `${sorted.length === 1 ? 'Foto' : 'Fotos'} ${parts.join(', ')}`;
}

/** The marker's colours: the marks' red with their dark outline. */
export const MARKER_RED = '#E62728';
export const MARKER_UNDER = 'rgba(23, 28, 34, 0.78)';

/**
 * A position's marker for a plan drawn `width` × `height` units large: the circle (centre and
 * radius) holding the number, and the wedge toward the view direction, a triangle from the
 * circle's edge outwards. One geometry for the dialog and the report, so a marker looks the same
 * relative to the plan everywhere.
 * @param {{ x: number, y: number, angle: number }} position
 * @param {number} width
 * @param {number} height
 * @param {number} radius the circle's radius in the same units
 */
export function markerShape({ x, y, angle }, width, height, radius) {
  const cx = x * width;
  const cy = y * height;
  const turn = (angle * Math.PI) / 180;
  // Clockwise from up: screen y grows downwards.
  const dir = (/** @type {number} */ a, /** @type {number} */ r) => [cx + r * Math.sin(a), cy - r * Math.cos(a)];
  const spread = (32 * Math.PI) / 180;
  const wedge = [dir(turn - spread, radius * 1.05), dir(turn, radius * 2.6), dir(turn + spread, radius * 1.05)];
  return { cx, cy, r: radius, wedge };
}
