// One inspection per image, shared by every caller (the date and time on the tile, the upright
// decoding, the report's photo index).
import { inspect, defaultResult } from './inspect.js';
import { readExifClock } from './exif.js';

/** @typedef {{ date: string, orientation: number }} ImageMetadata */

// Keyed by the image object itself, so the memo never keeps an image alive.
/** @type {WeakMap<object, Promise<import('./inspect.js').Inspection>>} */
const memo = new WeakMap();
// The time of day is asked for by fewer callers (the tile's tooltip, the photo index); it walks the
// file once more with the reader that also takes the time, and is shared the same way.
/** @type {WeakMap<object, Promise<{ date: string, time: string }>>} */
const clocks = new WeakMap();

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

/**
 * The capture date and its time of day ("HH:MM:SS", or "HH:MM" when the camera wrote no seconds,
 * or empty) as the image's own bytes give them. Never kept anywhere: the bytes do not change, so
 * this is read again whenever it is needed.
 * @param {import('./byte-window.js').ImageBytes | null | undefined} image
 * @returns {Promise<{ date: string, time: string }>}
 */
export function readCaptureTime(image) {
  if (!image) return Promise.resolve({ date: '', time: '' });
  let pending = clocks.get(image);
  if (!pending) {
    pending = inspect(image, readExifClock).then(({ date, time }) => ({ date, time: date ? time ?? '' : '' }));
    clocks.set(image, pending);
  }
  return pending;
}

/**
 * The time of day to show beside a photo's `date`: only when the bytes give that same date, so
 * that a time never stands beside a date it does not belong to.
 * @param {import('./byte-window.js').ImageBytes | null | undefined} image
 * @param {string} date the photo's date, "YYYY-MM-DD" or empty
 * @returns {Promise<string>}
 */
export async function captureTimeOf(image, date) {
  if (!date) return '';
  try {
    const read = await readCaptureTime(image);
    return read.date === date ? read.time : '';
  } catch {
    return '';
  }
}
