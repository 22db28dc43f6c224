// A new photo record: the kept bytes, a small thumbnail and the capture date.
import { readImageMetadata } from '../../image-meta/index.js';
import { fileName } from '../project/file-name.js';
import { picture } from './picture.js';
import { scaleImage, releaseCanvas, encode, toBlob } from './scale.js';

/** Longer edge of a tile thumbnail in pixels. */
export const THUMB_EDGE = 760;

/** @typedef {import('../project/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {{ caption?: string, date?: string, marks?: any[], name?: string, turn?: number }} PhotoDescription */

/**
 * The thumbnail as WebP, or, where the encoder gives something else (WebKitGTK gives PNG), as
 * JPEG on white so that 500 thumbnails stay small.
 * @param {import('./scale.js').Surface} surface
 */
async function thumbnail(surface) {
  const webp = await encode(surface, 'image/webp');
  if (webp && webp.type === 'image/webp' && webp.size > 0) return webp;
  const ctx = /** @type {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} */ (surface.getContext('2d'));
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, surface.width, surface.height);
  ctx.restore();
  return toBlob(surface, 'image/jpeg');
}

/**
 * A new thumbnail from a picture already upright and turned (the editor's).
 * @param {CanvasImageSource & { width: number, height: number }} upright
 */
export async function thumbFrom(upright) {
  const surface = scaleImage(/** @type {any} */ (upright), THUMB_EDGE);
  try {
    return await thumbnail(surface);
  } finally {
    releaseCanvas(surface);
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
  const { data: blob, bitmap } = await picture(data, description !== undefined, description?.turn ?? 0);
  let surface;
  try {
    surface = scaleImage(bitmap, THUMB_EDGE);
  } finally {
    // Only the thumbnail-sized copy lives on; the full-size pixels go now.
    bitmap.close();
  }
  try {
    const date = description ? description.date ?? '' : (await readImageMetadata(blob)).date;
    const thumb = await thumbnail(surface);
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
    releaseCanvas(surface);
  }
}
