// Plans taken in, read again and drawn for the report. An image plan goes through the photo
// intake's checks; a PDF plan is rendered here, in the interface, never by the host.

import { Notice, planNameOf } from '../../model/index.js';
import { NOT_AN_IMAGE } from '../image-type.js';
import { imagePlan } from './image-plan.js';
import { PDF_TYPE, pdfPlan, pdfRaster, storedPdfPlan } from './pdf-plan.js';
import { NOT_A_PLAN, checkPlanSize, isPdfFile } from './plan-kind.js';

export { NOT_A_PLAN, PDF_DAMAGED, PDF_ENCRYPTED, PDF_PAGE_TOO_BIG, PLAN_MISSING_OR_TOO_BIG } from './plan-kind.js';
export { PICTURE_EDGE } from './pdf-plan.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */

/**
 * Takes a file in as a plan: its checks and limits, for a PDF of several pages the page asked of
 * `choosePage` (its page count in, the chosen page from 1 out, or null when the user cancels;
 * its second argument, `preview(n)`, resolves to a small PNG of page n while it asks).
 * Resolves to the new plan named after the file, or null when the user cancelled; fails with a
 * `Notice` carrying a German message for a file that cannot be a plan. What the file is comes
 * from its bytes, never from its name.
 * @param {Blob} file
 * @param {string} name the file's name
 * @param {{ choosePage: (count: number, preview: (page: number) => Promise<Blob>) => Promise<number | null> }} ask
 * @returns {Promise<Plan | null>}
 */
export async function takePlan(file, name, ask) {
  checkPlanSize(file);
  if (await isPdfFile(file)) return pdfPlan(file, planNameOf(name), ask.choosePage);
  try {
    return await imagePlan(file, planNameOf(name), false);
  } catch (error) {
    if (error instanceof Notice && error.message === NOT_AN_IMAGE) throw new Notice(NOT_A_PLAN);
    throw error;
  }
}

/**
 * A stored plan read again (a project file, the recovery copy): the same checks, the page given.
 * @param {Blob} blob the plan's original bytes, typed
 * @param {string} name
 * @param {number} page from 1; 1 for an image
 * @returns {Promise<Plan>}
 */
export async function readPlan(blob, name, page) {
  checkPlanSize(blob);
  if (blob.type === PDF_TYPE) {
    if (!(await isPdfFile(blob))) throw new Notice(NOT_A_PLAN);
    return storedPdfPlan(blob, name, page);
  }
  if (page !== 1) throw new Notice(NOT_A_PLAN);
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
  if (plan.blob.type === PDF_TYPE) return pdfRaster(plan.blob, plan.page, edge);
  return plan.blob;
}
