// A new photo record: the kept bytes, a small thumbnail and the capture date.
import { fileName } from '../model/index.js';
import { checkedCopy } from './picture.js';
import { scaleImage } from './scale.js';
import { held } from './held.js';
import { thumbnailOf, THUMB_EDGE } from './thumbnail.js';
import { compactBlob, releaseSurface } from './imaging/index.js';
import { Picture } from './image-meta/index.js';

export { THUMB_EDGE };

/** @typedef {import('../model/photo-item.js').PhotoItem} PhotoItem */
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
  const { kept, width, height } = await checkedCopy(data, { embedded: description !== undefined });
  const made = await thumbnailOf(new Picture(kept, { turn: description?.turn }), { declared: { width, height }, dated: !description });
  return photoItem(kept, made, description, origin);
}

/**
 * The record of a photo whose bytes are kept and whose thumbnail is made.
 * @param {Blob} blob the kept bytes
 * @param {{ thumb: Blob, date: string }} made what `thumbnailOf` gave
 * @param {PhotoDescription} [description]
 * @param {string} [origin]
 * @returns {Promise<PhotoItem>}
 */
export async function photoItem(blob, made, description, origin) {
  const thumb = await held(made.thumb);
  return {
    blob,
    thumb,
    date: description ? description.date ?? '' : made.date,
    caption: description?.caption ?? '',
    marks: description?.marks ?? [],
    // A description's name was checked where it came from and stays as it is.
    name: description ? description.name ?? '' : fileName(origin),
    // Every photo carries its turn from here on; only a description may leave it out.
    turn: description?.turn ?? 0,
  };
}
