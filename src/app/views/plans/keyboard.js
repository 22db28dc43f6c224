// The plan by keyboard: Enter places the chosen photo at the centre, the arrows move it (Shift:
// larger steps), Q and E turn it by 15°, Entf takes it off.
import { place, moveBy, turnBy, removeChosen } from './positions.js';

/** Steps as fractions of the plan. */
export const STEP = 0.01;
export const WIDE_STEP = 0.05;
export const TURN_STEP = 15;

/** @type {Record<string, [number, number]>} */
const MOVES = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/** @param {HTMLElement} stage */
export function bindPlanKeys(stage) {
  stage.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const move = MOVES[event.key];
    const key = event.key.toLowerCase();
    if (move) {
      const step = event.shiftKey ? WIDE_STEP : STEP;
      moveBy(move[0] * step, move[1] * step);
    } else if (event.key === 'Enter') {
      if (!event.repeat) place(0.5, 0.5);
    } else if (key === 'q' || key === 'e') {
      turnBy(key === 'q' ? -TURN_STEP : TURN_STEP);
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      removeChosen();
    } else {
      return;
    }
    event.preventDefault();
  });
}
