// The tile thumbnail of kept image bytes: the part of taking a photo in that needs no page, so
// that it runs alike on the interface's thread and in a worker.
import { readImageMetadata, orientSurface } from './image-meta/index.js';
import { keptPicture } from './picture.js';
import { scaleImage } from './scale.js';
import { compactBlob, releaseSurface } from './imaging/index.js';

/** Longer edge of a tile thumbnail in pixels. */
export const THUMB_EDGE = 760;

/**
 * The thumbnail of checked, kept bytes, decoded at its own size and then turned (turns and
 * mirrors are whole-pixel moves, done on the small copy), and the capture date when `dated`.
 * @param {Blob} kept
 * @param {{ width: number, height: number }} declared the stored size the type check found
 * @param {number} turn the photo's own quarter turns
 * @param {boolean} dated whether the date is read from the image
 * @returns {Promise<{ thumb: Blob, date: string }>}
 */
export async function thumbnailOf(kept, declared, turn, dated) {
  const { bitmap, steps } = await keptPicture(kept, declared, turn, THUMB_EDGE);
  let surface;
  try {
    surface = scaleImage(bitmap, THUMB_EDGE);
  } finally {
    bitmap.close();
  }
  for (const step of steps) {
    let next;
    try {
      next = orientSurface(surface, step);
    } finally {
      releaseSurface(surface);
    }
    surface = next;
  }
  try {
    const date = dated ? (await readImageMetadata(kept)).date : '';
    return { thumb: await compactBlob(surface), date };
  } finally {
    releaseSurface(surface);
  }
}
