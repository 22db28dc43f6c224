// The four project data fields: reading them, filling them and their displays.
import { state } from '../project/state.js';
import { displayDate } from '../project/labels.js';
import { HEADER_KEYS } from './validate.js';
import { setLogo } from './logo-view.js';

/** @typedef {import('../project/photo-item.js').ProjectHeader} ProjectHeader */
/** @typedef {import('./logo-view.js').LogoImage} LogoImage */

/** The text fields whose tooltips repeat their text. */
const TEXT_KEYS = /** @type {const} */ (['project', 'location', 'author']);

/** @param {string} key */
function field(key) {
  return /** @type {HTMLInputElement | null} */ (document.getElementById(key));
}

/**
 * The current project data, read from the fields. An empty or incomplete date reads as "".
 * @returns {ProjectHeader}
 */
export function header() {
  const value = (/** @type {string} */ key) => field(key)?.value ?? '';
  return { project: value('project'), location: value('location'), date: value('date'), author: value('author') };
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
 * Fills the fields, refreshes their displays and sets the logo.
 * @param {Partial<ProjectHeader>} data
 * @param {LogoImage | null} [image]
 */
export function showHeader(data, image = null) {
  for (const key of HEADER_KEYS) {
    const input = field(key);
    if (input) input.value = typeof data?.[key] === 'string' ? data[key] : '';
  }
  refreshHeader();
  setLogo(image ?? null);
}

/**
 * Every edit of a field marks the project changed, refreshes the displays and is remembered.
 * @param {() => void} remember
 */
export function bindFields(remember) {
  for (const key of HEADER_KEYS) {
    field(key)?.addEventListener('input', () => {
      state.dirty = true;
      refreshHeader();
      remember();
    });
  }
}
