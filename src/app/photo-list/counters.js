// The counters bound to the list: photo count, empty state, "PDF erstellen", page estimate.
import { state, pageEstimate } from '../project/index.js';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/** Brings the photo count, the empty state, "PDF erstellen" and the page estimate up to date. */
export function syncCount() {
  const count = state.photos.length;
  const counter = byId('photo-count');
  if (counter) counter.textContent = String(count);
  const empty = byId('empty');
  if (empty) empty.hidden = count > 0;
  const instructions = byId('instructions');
  if (instructions) instructions.hidden = count === 0;
  const create = /** @type {HTMLButtonElement | null} */ (byId('pdf'));
  if (create) create.disabled = count === 0;
  const estimate = byId('page-estimate');
  if (estimate) estimate.textContent = pageEstimate(count, state.options.perPage);
}
