// The plan by pointer: a click places the chosen photo, a drag from there sets its view
// direction; a click on a position chooses its photo, a drag from it turns it.
import { draft } from './state.js';
import { MARKER_RADIUS } from './drawing.js';
import { choose, place, turnTo, sayChosen } from './positions.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** A press this close to a position's centre (CSS pixels) hits it. */
const HIT = MARKER_RADIUS + 4;

/** @type {{ pointer: number, turned: boolean } | null} the drag going on */
let drag = null;

/**
 * The photo whose position on the plan shown lies under (px, py), the chosen one first.
 * @param {number} px
 * @param {number} py
 * @param {DOMRect} box
 * @returns {PhotoItem | null}
 */
function hit(px, py, box) {
  /** @type {PhotoItem | null} */
  let found = null;
  let best = Infinity;
  for (const [item, position] of draft.positions) {
    if (position.plan !== draft.shown) continue;
    const d = Math.hypot(position.x * box.width - px, position.y * box.height - py);
    const rank = item === draft.chosen ? d - HIT : d;
    if (d <= HIT && rank < best) {
      best = rank;
      found = item;
    }
  }
  return found;
}

/** @param {HTMLElement} stage */
export function bindPlanPointer(stage) {
  stage.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || !event.isPrimary || drag || !draft.shown) return;
    const box = stage.getBoundingClientRect();
    const px = event.clientX - box.left;
    const py = event.clientY - box.top;
    const under = hit(px, py, box);
    if (under) choose(under);
    else if (!place(px / box.width, py / box.height)) return;
    drag = { pointer: event.pointerId, turned: false };
    try {
      stage.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the drag ends where the pointer leaves the plan.
    }
  });

  stage.addEventListener('pointermove', (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const position = draft.chosen ? draft.positions.get(draft.chosen) : undefined;
    if (!position || position.plan !== draft.shown) return;
    const box = stage.getBoundingClientRect();
    const dx = event.clientX - box.left - position.x * box.width;
    const dy = event.clientY - box.top - position.y * box.height;
    // Within the circle the direction would jump about: it counts from the circle's edge on.
    if (Math.hypot(dx, dy) <= MARKER_RADIUS) return;
    drag.turned = true;
    turnTo((Math.atan2(dx, -dy) * 180) / Math.PI, true);
  });

  const end = (/** @type {PointerEvent} */ event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const turned = drag.turned;
    drag = null;
    if (turned) sayChosen();
  };
  stage.addEventListener('pointerup', end);
  stage.addEventListener('pointercancel', end);
  stage.addEventListener('lostpointercapture', end);
}

/** Forgets a drag; the dialog has closed. */
export function endPlanDrag() {
  drag = null;
}
