// The counters bound to the list: photo count, empty state, "PDF erstellen", "Nach
// Aufnahmezeit sortieren", "Originalfotos exportieren …", page estimate.
import { reportPageCount } from '../../formats/index.js';
import { state, pageEstimate } from '../../model/index.js';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/**
 * Writes a text only when it changes: in WebKitGTK a text written anew in both columns at once
 * lays out the whole window again, which costs a move some 20 ms.
 * @param {HTMLElement | null} element
 * @param {string} text
 */
function showText(element, text) {
  if (element && element.textContent !== text) element.textContent = text;
}

/** The plans that get a page in the report: those with a listed photo's position. */
function plansWithPhotos() {
  if (state.plans.length === 0) return 0;
  const placed = new Set();
  for (const item of state.photos) {
    const position = state.positionOf(item);
    if (position) placed.add(position.plan);
  }
  return placed.size;
}

/** Brings the photo count, the empty state, "PDF erstellen", "Word-Datei erstellen" and the page estimate up to date. */
export function syncCount() {
  const count = state.photos.length;
  showText(byId('photo-count'), String(count));
  const empty = byId('empty');
  if (empty) empty.hidden = count > 0;
  const instructions = byId('instructions');
  if (instructions) instructions.hidden = count === 0;
  const create = /** @type {HTMLButtonElement | null} */ (byId('pdf'));
  if (create) create.disabled = count === 0;
  const word = /** @type {HTMLButtonElement | null} */ (byId('docx'));
  if (word) word.disabled = count === 0;
  const sort = /** @type {HTMLButtonElement | null} */ (byId('sort-by-time'));
  if (sort) sort.disabled = count === 0;
  const originals = /** @type {HTMLButtonElement | null} */ (byId('export-originals'));
  if (originals) originals.disabled = count === 0;
  const { perPage, cover, index } = state.options;
  const pages = count && reportPageCount(state.header, { photos: count, perPage, cover, index, logo: state.logo !== null, plans: plansWithPhotos() });
  showText(byId('page-estimate'), pageEstimate(pages));
}
