// A new photo record: the kept bytes, a small thumbnail and the capture date.
import { readImageMetadata, orientSurface } from '../../image-meta/index.js';
import { fileName } from '../project/file-name.js';
import { storedPicture } from './picture.js';
import { scaleImage } from './scale.js';
import { held } from './held.js';
import { compactBlob, releaseSurface } from '../imaging/index.js';

/** Longer edge of a tile thumbnail in pixels. */
export const THUMB_EDGE = 760;

/** @typedef {import('../project/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {{ caption?: string, date?: string, marks?: any[], name?: string, turn?: number }} PhotoDescription */

/**
 * A new thumbnail from a picture already upright and turned (the editor's).
 * @param {CanvasImageSource & { width: number, height: number }} upright
 */
export async function thumbFrom(upright) {
  const surface = scaleImage(/** @type {any} */ (upright), THUMB_EDGE);
  try {
    return await held(await compactBlob(surface));
  } finally {
    releaseSurface(surface);
  }
}

/**
 * Makes a `PhotoItem` without a tile. With a description (project file, example) the data must
 * carry its true type and the stored caption, date, marks, turn and name are kept; without one
 * the date is read from the image.
 * @param {Blob} data
 * @param {PhotoDescription} [description]
 * @param {string} [origin] the file's name as the picker or the drop gave it; a description
 *   brings its own `name`
 * @returns {Promise<PhotoItem>}
 */
export async function makePhoto(data, description, origin) {
  const { data: blob, bitmap, steps } = await storedPicture(data, description !== undefined, description?.turn ?? 0);
  let surface;
  try {
    surface = scaleImage(bitmap, THUMB_EDGE);
  } finally {
    // Only the thumbnail-sized copy lives on; the full-size pixels go now.
    bitmap.close();
  }
  // Turns and mirrors are whole-pixel moves: done on the thumbnail, not on the full picture.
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
    const date = description ? description.date ?? '' : (await readImageMetadata(blob)).date;
    const thumb = await held(await compactBlob(surface));
    return {
      blob,
      thumb,
      date,
      caption: description?.caption ?? '',
      marks: description?.marks ?? [],
      // A description's name was checked where it came from and stays as it is.
      name: description ? description.name ?? '' : fileName(origin),
      turn: description?.turn ?? 0,
    };
  } finally {
    releaseSurface(surface);
  }
}
