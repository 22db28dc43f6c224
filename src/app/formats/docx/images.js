// The Word report's pictures: the PDF report's images, made by the same renderer at the same
// quality levels, marks and redaction burnt in, and the plans' pictures with their markers. With
// "email" the level is the largest whose pictures leave the Word file within the mail limit,
// judged by this file's own size.
import { MAIL_LIMIT, logoLevel, mailLevels, photosAhead, qualityLevels } from '../pdf/index.js';
import { planPictures } from './plan-picture.js';

/** @typedef {import('../pdf/report.js').Renderer} Renderer */
/** @typedef {import('../pdf/report.js').ReportInput} ReportInput */
/** @typedef {import('../pdf/report.js').QualityLevel} QualityLevel */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */
/** @typedef {import('./plan-page.js').WordPlanLayout} PlanLayout */
/**
 * A plan that gets a page: its picture and the page's layout for a picture of a given size.
 * @typedef {{ raster: import('../../media/image-meta/byte-window.js').ImageBytes, layoutOf: (image: { w: number, h: number }) => PlanLayout }} PagePlan
 */

/** What the document's text, tables and package take beside the pictures, at most: a plan page as much as a photo's. */
export function overheadFor(/** @type {number} */ photos, plans = 0) {
  return 64000 + 4000 * (photos + plans);
}

/**
 * The photos' images in page order, the logo's and the plans', at the level the report's quality
 * asks for.
 * @param {ReportInput} input
 * @param {Renderer} renderer
 * @param {(i: number, n: number) => unknown} [progress] with "email", the measuring as n steps of 2n
 * @param {readonly PagePlan[]} [plans] the plans that get a page, in their order
 * @returns {Promise<{ photo: (i: number) => Promise<Image>, logo: Image | null, measured: boolean,
 *   plan: (p: number) => Promise<{ image: Image | null, layout: PlanLayout }> }>}
 */
export async function reportImages(input, renderer, progress, plans = []) {
  const photos = input.photos;
  const n = photos.length;
  const logoOf = async () => input.logo
    ? (await renderer.images({ bytes: input.logo, marks: [], levels: [logoLevel], decodeEdge: logoLevel.edge }))[0]
    : null;
  /** @param {QualityLevel} level @param {number} decodeEdge */
  const at = (level, decodeEdge) => {
    const next = photosAhead(renderer, photos, [level], decodeEdge);
    return async (/** @type {number} */ i) => (await next(i))[0];
  };
  /** @param {QualityLevel} level @param {number} decodeEdge */
  const planAt = (level, decodeEdge) => async (/** @type {number} */ p) => {
    const { images, layout } = await planPictures(plans[p].raster, [level], decodeEdge, plans[p].layoutOf);
    return { image: images[0], layout };
  };
  if (input.quality !== 'email') {
    const level = Object.hasOwn(qualityLevels, input.quality ?? '') ? qualityLevels[/** @type {keyof typeof qualityLevels} */ (input.quality)] : qualityLevels.standard;
    return { photo: at(level, level.edge), logo: await logoOf(), measured: false, plan: planAt(level, level.edge) };
  }
  // Measured as the PDF measures: every level from one decoding at the largest edge, and the
  // pictures then written are the very ones measured.
  const decodeEdge = mailLevels[0].edge;
  const measure = photosAhead(renderer, photos, mailLevels, decodeEdge);
  const totals = mailLevels.map(() => 0);
  for (let i = 0; i < n; i++) {
    await progress?.(i, 2 * n);
    (await measure(i)).forEach((image, l) => { totals[l] += image.jpeg.length; });
  }
  // The plans count as the photos do, at every level.
  for (const plan of plans) {
    const { images } = await planPictures(plan.raster, mailLevels, decodeEdge, plan.layoutOf);
    images.forEach((image, l) => { totals[l] += image?.jpeg.length ?? 0; });
  }
  const logo = await logoOf();
  const room = MAIL_LIMIT - overheadFor(n, plans.length) - (logo?.jpeg.length ?? 0);
  let chosen = totals.findIndex((total) => total <= room);
  if (chosen < 0) chosen = mailLevels.length - 1;
  return { photo: at(mailLevels[chosen], decodeEdge), logo, measured: true, plan: planAt(mailLevels[chosen], decodeEdge) };
}
