// One inspection per image, shared by every caller (the date on the tile, the upright decoding).
import { inspect, defaultResult } from './inspect.js';

/** @typedef {{ date: string, orientation: number }} ImageMetadata */

// Keyed by the image object itself, so the memo never keeps an image alive.
/** @type {WeakMap<object, Promise<import('./inspect.js').Inspection>>} */
const memo = new WeakMap();

/**
 * The memoised inspection of `image`, including the EXIF chunk of PNG and WebP files.
 * A failed read stays failed for that image object.
 * @param {import('./byte-window.js').ImageBytes} image
 */
export function metadata(image) {
  let pending = memo.get(image);
  if (!pending) {
    pending = inspect(image);
    memo.set(image, pending);
  }
  return pending;
}

/**
 * Capture date ("YYYY-MM-DD" or empty) and EXIF orientation (1 to 8) of an image.
 * @param {import('./byte-window.js').ImageBytes | null | undefined} image
 * @returns {Promise<ImageMetadata>}
 */
export async function readImageMetadata(image) {
  if (!image) return defaultResult();
  const { date, orientation } = await metadata(image);
  return { date, orientation };
}
