// Changes of the draft's positions, by pointer or keyboard alike: each redraws the plan and the
// photo list and is read out.
import { wholeAngle } from '../../model/index.js';
import { announce } from '../../shell/index.js';
import { draft, photoNumber, chosenHere } from './state.js';
import { drawMarkers } from './drawing.js';
import { showChoice } from './photo-choice.js';
import { note } from './note.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

export const CHOOSE_FIRST = 'Wählen Sie zuerst links ein Foto.';

const clamp01 = (/** @type {number} */ v) => Math.min(1, Math.max(0, v));

/** @param {PhotoItem} item */
function said(item) {
  const position = draft.positions.get(item);
  const n = photoNumber(item);
  if (!position) return `Foto ${n} hat keine Position.`;
  return `Foto ${n}: ${Math.round(position.x * 100)} % von links, ${Math.round(position.y * 100)} % von oben, Blickrichtung ${position.angle}°.`;
}

/**
 * The chosen photo's position on the plan shown for a key that works on it; when there is none,
 * says so and gives null.
 */
function hereOrSay() {
  const position = chosenHere();
  if (position) return position;
  if (!draft.chosen) note(CHOOSE_FIRST);
  else announce(`Foto ${photoNumber(draft.chosen)} liegt nicht auf diesem Plan. Eingabe setzt es in die Mitte.`);
  return null;
}

function redraw() {
  drawMarkers();
  showChoice();
}

/**
 * Chooses the photo whose position clicks and keys set.
 * @param {PhotoItem} item
 */
export function choose(item) {
  if (draft.chosen === item) return;
  draft.chosen = item;
  redraw();
}

/**
 * Puts the chosen photo's position at (x, y) on the plan shown; one that lay on another plan
 * moves here. The view direction stays.
 * @param {number} x
 * @param {number} y
 * @returns {boolean} false when no photo is chosen
 */
export function place(x, y) {
  const item = draft.chosen;
  const plan = draft.shown;
  if (!item || !plan) {
    note(CHOOSE_FIRST);
    return false;
  }
  const before = draft.positions.get(item);
  draft.positions.set(item, { plan, x: clamp01(x), y: clamp01(y), angle: before?.angle ?? 0 });
  note('');
  redraw();
  announce(said(item));
  return true;
}

/**
 * Moves the chosen photo's position on the plan shown by (dx, dy), kept on the plan.
 * @param {number} dx
 * @param {number} dy
 */
export function moveBy(dx, dy) {
  const position = hereOrSay();
  if (!position || !draft.chosen) return;
  position.x = clamp01(position.x + dx);
  position.y = clamp01(position.y + dy);
  // The list says which plan a photo lies on; a move on the plan leaves that as it is.
  drawMarkers();
  announce(said(draft.chosen));
}

/**
 * Sets the chosen photo's view direction on the plan shown.
 * @param {number} degrees clockwise from up
 * @param {boolean} [quiet] while a drag goes on: read out once it ends
 */
export function turnTo(degrees, quiet = false) {
  const position = chosenHere();
  if (!position || !draft.chosen) return;
  const angle = wholeAngle(degrees);
  if (angle === position.angle) return;
  position.angle = angle;
  drawMarkers();
  if (!quiet) announce(said(draft.chosen));
}

/** @param {number} degrees */
export function turnBy(degrees) {
  const position = hereOrSay();
  if (position) turnTo(position.angle + degrees);
}

/** Reads out the chosen photo's position, once a drag has ended. */
export function sayChosen() {
  if (draft.chosen) announce(said(draft.chosen));
}

/** Takes the chosen photo's position off the plan shown. */
export function removeChosen() {
  const item = draft.chosen;
  if (!hereOrSay() || !item) return;
  draft.positions.delete(item);
  redraw();
  announce(`Position von Foto ${photoNumber(item)} entfernt.`);
}
