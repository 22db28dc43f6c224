// The tile thumbnail of kept image bytes: the part of taking a photo in that needs no page, so
// that it runs alike on the interface's thread and in a worker.
import { readImageMetadata, uprightSurface } from './image-meta/index.js';
import { keptPicture } from './picture.js';
import { scaleImage } from './scale.js';
import { compactBlob, releaseSurface } from './imaging/index.js';

/** @typedef {import('./image-meta/index.js').Picture} Picture */

/** Longer edge of a tile thumbnail in pixels. */
export const THUMB_EDGE = 760;

/**
 * The thumbnail of a picture of checked, kept bytes, decoded at its own size and then turned
 * (turns and mirrors are whole-pixel moves, done on the small copy), and the capture date when
 * `dated`.
 * @param {Picture} kept
 * @param {{ declared: { width: number, height: number }, dated: boolean }} how `declared`: the
 *   stored size the type check found; `dated`: whether the date is read from the image
 * @returns {Promise<{ thumb: Blob, date: string }>}
 */
export async function thumbnailOf(kept, { declared, dated }) {
  const { bitmap, steps } = await keptPicture(kept, declared, THUMB_EDGE);
  let surface;
  try {
    surface = scaleImage(bitmap, THUMB_EDGE);
  } finally {
    bitmap.close();
  }
  surface = uprightSurface(surface, steps);
  try {
    const date = dated ? (await readImageMetadata(kept.bytes)).date : '';
    return { thumb: await compactBlob(surface), date };
  } finally {
    releaseSurface(surface);
  }
}
