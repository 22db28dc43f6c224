// The four project data fields as a view of the model: they show its project data and hand
// every edit to it.
import { state, displayDate, HEADER_KEYS } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').ProjectHeader} ProjectHeader */
/** @typedef {import('./logo-view.js').LogoImage} LogoImage */

/** The text fields whose tooltips repeat their text. */
const TEXT_KEYS = /** @type {const} */ (['project', 'location', 'author']);

/** @param {string} key */
function field(key) {
  return /** @type {HTMLInputElement | null} */ (document.getElementById(key));
}

/**
 * The project's current data. An empty or incomplete date reads as "".
 * @returns {ProjectHeader}
 */
export function header() {
  return state.header;
}

/** Rewrites the date display and the tooltips, so that a text cut off can be read in full. */
export function refreshHeader() {
  const display = document.getElementById('date-de');
  if (display) display.textContent = displayDate(field('date')?.value ?? '');
  for (const key of TEXT_KEYS) {
    const input = field(key);
    if (!input) continue;
    if (input.value) input.title = input.value;
    else input.removeAttribute('title');
  }
}

/**
 * Takes project data and a logo over as they are, without a change of the project (the
 * remembered data at start); the fields and the logo control follow.
 * @param {Partial<ProjectHeader>} data
 * @param {LogoImage | null} [image]
 */
export function showHeader(data, image = null) {
  state.preset({ header: data, logo: image ?? null });
}

/** Writes the model's data into the fields where they differ, then the displays. */
function fillFields() {
  const data = state.header;
  for (const key of HEADER_KEYS) {
    const input = field(key);
    if (input && input.value !== data[key]) input.value = data[key];
  }
  refreshHeader();
}

/**
 * The fields follow the model; every edit of a field is a change of the project, and all edits
 * of one visit of a field are one step to undo.
 */
export function bindFields() {
  for (const key of HEADER_KEYS) {
    const input = field(key);
    if (!input) continue;
    /** @type {object | null} */
    let visit = null;
    input.addEventListener('focus', () => {
      visit = {};
    });
    input.addEventListener('blur', () => {
      visit = null;
    });
    input.addEventListener('input', () => {
      state.setField(key, input.value, visit ?? {});
      // A date still being typed reads as empty: the model may see no change, the display does.
      refreshHeader();
    });
  }
  state.subscribe((change) => {
    if (change.kind === 'field' || change.kind === 'replace' || change.kind === 'preset') fillFields();
  });
}
