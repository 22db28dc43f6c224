// Recognises an image by its signature and measures its declared size before anything decodes it.
// Pure: no DOM, so that it can be tested on bytes alone.
import { Notice, MAX_PICTURE, MAX_PIXELS, MAX_EDGE } from '../model/index.js';
import { declaredSize, webp } from './image-meta/index.js';

export const MISSING_OR_TOO_BIG = 'Bild fehlt oder überschreitet 32 MiB.';
export const UNKNOWN_WEBP = 'Unbekanntes WebP-Format.';
export const BAD_SIZE = 'Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).';
export const NOT_AN_IMAGE = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.';
/** A photo's reason in a summary when its bytes could not be read at all. */
export const NOT_READABLE = 'Bild nicht lesbar.';

/** @typedef {Blob | Uint8Array} ImageInput */

/**
 * Accepts a pixel size only when both edges lie in 1 to 16384 and the area is at most
 * 65,000,000 pixels.
 * @param {number} width
 * @param {number} height
 */
export function safeDimensions(width, height) {
  if (!(width > 0 && height > 0 && width <= MAX_EDGE && height <= MAX_EDGE && width * height <= MAX_PIXELS)) {
    throw new Notice(BAD_SIZE);
  }
}

/** @typedef {'image/jpeg' | 'image/png' | 'image/webp'} ImageMediaType */

/**
 * The media type found from the data's signature: "image/jpeg", "image/png" or "image/webp".
 * The declared pixel size is checked on the way; a type suggested by a file name never counts.
 * @param {ImageInput} data
 * @returns {Promise<ImageMediaType>}
 */
export async function imageType(data) {
  return (await measuredImage(data)).type;
}

/**
 * The media type and the declared pixel size as stored (before any orientation), checked as
 * `imageType` checks them.
 * @param {ImageInput} data
 * @returns {Promise<{ type: ImageMediaType, width: number, height: number }>}
 */
export async function measuredImage(data) {
  const size = data instanceof Uint8Array ? data.byteLength : data?.size;
  if (!(size > 23 && size <= MAX_PICTURE)) throw new Notice(MISSING_OR_TOO_BIG);
  const { format, dimensions } = await declaredSize(data);
  if (format === webp && size >= 30 && !dimensions) throw new Notice(UNKNOWN_WEBP);
  if (!format || !dimensions) throw new Notice(NOT_AN_IMAGE);
  const [width, height] = dimensions;
  safeDimensions(width, height);
  return { type: /** @type {ImageMediaType} */ (format.type), width, height };
}
