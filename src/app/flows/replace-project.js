// Putting a whole project in place of the open one: the memory the old photos and plans held is
// given back.
import { state } from '../model/index.js';
import { letGo } from '../media/index.js';
import { forgetCurrentFile } from '../host/index.js';

/**
 * Replaces the whole project; the views follow. Callers have validated everything. The new
 * project has no file until an opening says which it came from.
 * @param {import('../model/photo-item.js').ProjectData} data the four header fields plus `perPage` and `quality`
 * @param {import('../model/photo-item.js').PhotoItem[]} batch new items, tiles not yet built
 * @param {any} image the new logo, or null
 * @param {{ isExample?: boolean }} [how] `isExample`: the project is the example
 */
export function replaceProject(data, batch, image, { isExample = false } = {}) {
  letGo([...state.photos, ...state.plans].reduce((sum, { blob }) => sum + blob.size, 0));
  forgetCurrentFile();
  state.replace(data, batch, image, isExample);
}

/**
 * Closes the project: an empty one dated `date` takes its place, as after "Neu".
 * @param {string} date "YYYY-MM-DD"
 */
export function closeProject(date) {
  replaceProject({ project: '', location: '', date, author: '', perPage: 4, quality: 'standard' }, [], null);
}
