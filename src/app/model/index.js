// The project model, as the rest of the window uses it.
import { createProject } from './model.js';
import { letGo } from '../media/held.js';

export { MAX_PHOTOS, MAX_PICTURE, MAX_RAW, MAX_MARKS, MAX_CAPTION } from './limits.js';
export { badgeText, pageEstimate, displayDate, NO_DATE, clampCaption } from './labels.js';

/** @typedef {import('./model.js').ProjectChange} ProjectChange */
/** @typedef {import('./model.js').ProjectStep} ProjectStep */

/** The open project, one for the window's lifetime. */
export const state = createProject();

/**
 * Replaces the whole project; the views follow. Callers have validated everything.
 * @param {import('./photo-item.js').ProjectData} data the four header fields plus `perPage` and `quality`
 * @param {import('./photo-item.js').PhotoItem[]} batch new items, tiles not yet built
 * @param {any} image the new logo, or null
 * @param {boolean} isExample
 */
export function replaceProject(data, batch, image, isExample) {
  letGo(state.photos.reduce((sum, item) => sum + item.blob.size, 0));
  state.replace(data, batch, image, isExample);
}

/**
 * Closes the project: an empty one dated `date` takes its place, as after "Neu".
 * @param {string} date "YYYY-MM-DD"
 */
export function closeProject(date) {
  replaceProject({ project: '', location: '', date, author: '', perPage: 4, quality: 'standard' }, [], null, false);
}
