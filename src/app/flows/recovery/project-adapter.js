// The recovery copy's only way to the project: what it listens to, reads and swaps in.
import { state } from '../../model/index.js';
import { forgetCurrentFile } from '../../host/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../../model/photo-item.js').ProjectData} ProjectData */

/**
 * Everything needed to rebuild the project. `blob`s are the photos' and plans' own bytes, shared.
 * @typedef {object} ProjectSnapshot
 * @property {import('../../model/photo-item.js').ProjectHeader} header
 * @property {import('../../model/photo-item.js').OutputOptions} options
 * @property {Blob | null} logo
 * @property {import('../../model/photo-item.js').Plan[]} [plans]
 * @property {({ blob: Blob, caption: string, date: string, marks: any[] } & Record<string, any>)[]} photos
 *   each with its `position` on one of `plans`, or null
 * @property {boolean} demo
 */

/** True while the project holds changes that are not saved. */
export function isDirty() {
  return state.dirty;
}

/**
 * Calls `listener` after every change of the project. Returns the function that ends the
 * subscription.
 * @param {() => void} listener
 */
export function onProjectChange(listener) {
  return state.subscribe(() => listener());
}

/** @returns {ProjectSnapshot} */
export function snapshot() {
  const { header, options, logo, plans, photos, demo } = state.snapshot();
  return {
    header,
    options,
    logo: logo?.blob ?? null,
    plans,
    // Everything of a photo but its thumbnail, which is made again from the bytes.
    photos: photos.map(({ thumb, ...kept }) => kept),
    demo,
  };
}

/**
 * Swaps a rebuilt project in, marked as unsaved.
 * @param {ProjectData} data
 * @param {PhotoItem[]} photos
 * @param {any} logo a LogoImage or null
 * @param {boolean} demo
 */
export function restoreProject(data, photos, logo, demo) {
  // The copy is of no file: it is saved where the user then chooses.
  forgetCurrentFile();
  state.replace(data, photos, logo, demo, { unsaved: true });
}
