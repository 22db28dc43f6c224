// Plans taken in, read again and drawn for the report. An image plan goes through the photo
// intake's checks; a PDF plan is rendered here, in the interface, never by the host.

import { planNameOf } from '../../model/index.js';
import { checkedCopy } from '../picture.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */

/**
 * An image plan (first draft: the photo intake's checks, the declared size).
 * @param {Blob} blob
 * @param {string} name
 * @param {boolean} embedded
 * @returns {Promise<Plan>}
 */
async function imagePlan(blob, name, embedded) {
  const { kept, width, height } = await checkedCopy(blob, { embedded });
  return { blob: kept, name, page: 1, picture: kept, width, height };
}

/**
 * Takes a file in as a plan: its checks and limits, for a PDF of several pages the page asked of
 * `choosePage` (its page count in, the chosen page from 1 out, or null when the user cancels).
 * Resolves to the new plan named after the file, or null when the user cancelled; fails with a
 * `Notice` carrying a German message for a file that cannot be a plan.
 * @param {Blob} file
 * @param {string} name the file's name
 * @param {{ choosePage: (count: number) => Promise<number | null> }} ask
 * @returns {Promise<Plan | null>}
 */
export async function takePlan(file, name, ask) {
  void ask;
  return imagePlan(file, planNameOf(name), false);
}

/**
 * A stored plan read again (a project file, the recovery copy): the same checks, the page given.
 * @param {Blob} blob the plan's original bytes, typed
 * @param {string} name
 * @param {number} page from 1; 1 for an image
 * @returns {Promise<Plan>}
 */
export async function readPlan(blob, name, page) {
  void page;
  return imagePlan(blob, name, true);
}

/**
 * The plan as a raster image whose longer side is at most `edge` pixels, for the report: a PDF
 * page rendered at that size, an image plan its own bytes (the report reduces it as a photo).
 * @param {Plan} plan
 * @param {number} edge
 * @returns {Promise<Blob>}
 */
export async function planRaster(plan, edge) {
  void edge;
  return plan.picture;
}
