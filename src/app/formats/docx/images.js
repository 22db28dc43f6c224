// The Word report's pictures: the PDF report's images, made by the same renderer at the same
// quality levels, marks and redaction burnt in. With "email" the level is the largest whose
// pictures leave the Word file within the mail limit, judged by this file's own size.
import { MAIL_LIMIT, logoLevel, mailLevels, photosAhead, qualityLevels } from '../pdf/index.js';

/** @typedef {import('../pdf/report.js').Renderer} Renderer */
/** @typedef {import('../pdf/report.js').ReportInput} ReportInput */
/** @typedef {import('../pdf/report.js').QualityLevel} QualityLevel */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */

/** What the document's text, tables and package take beside the pictures, at most. */
export function overheadFor(/** @type {number} */ photos) {
  return 64000 + 4000 * photos;
}

/**
 * The photos' images in page order and the logo's, at the level the report's quality asks for.
 * @param {ReportInput} input
 * @param {Renderer} renderer
 * @param {(i: number, n: number) => unknown} [progress] with "email", the measuring as n steps of 2n
 * @returns {Promise<{ photo: (i: number) => Promise<Image>, logo: Image | null, measured: boolean }>}
 */
export async function reportImages(input, renderer, progress) {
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
  if (input.quality !== 'email') {
    const level = Object.hasOwn(qualityLevels, input.quality ?? '') ? qualityLevels[/** @type {keyof typeof qualityLevels} */ (input.quality)] : qualityLevels.standard;
    return { photo: at(level, level.edge), logo: await logoOf(), measured: false };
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
  const logo = await logoOf();
  const room = MAIL_LIMIT - overheadFor(n) - (logo?.jpeg.length ?? 0);
  let chosen = totals.findIndex((total) => total <= room);
  if (chosen < 0) chosen = mailLevels.length - 1;
  return { photo: at(mailLevels[chosen], decodeEdge), logo, measured: true };
}
