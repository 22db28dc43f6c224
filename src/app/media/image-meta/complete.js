// Whether an image's bytes run to the end of its picture data. Browser decoders render a
// truncated JPEG, PNG or WebP without an error (the missing part stays blank), so a cut-off file
// would pass as a photo; this walk turns that into a decoding failure. Bytes behind the end of
// the picture (phones append data, e.g. the video of a motion photo) are allowed.
import { byteWindow } from './byte-window.js';
import { containerOf } from './container.js';

/** Bytes read per slice; results never depend on it. */
export const SLICE = 1048576;

/** @typedef {import('./byte-window.js').ImageBytes} ImageBytes */

/**
 * Whether a JPEG, PNG or WebP image holds its picture data to the end. Data of another kind is
 * left to the decoder (true). Reads the image in slices, never whole.
 * @param {ImageBytes} image
 * @param {number} [slice]
 * @returns {Promise<boolean>}
 */
export async function isComplete(image, slice = SLICE) {
  // The whole picture data is walked, however many pieces it has.
  const window = byteWindow(image, slice, Infinity);
  const head = await window.part(0, 12);
  if (!head) return true;
  const format = containerOf(head);
  return format ? format.complete(window) : true;
}

// Keyed by the image object, like the metadata memo: the editor and the report decode the same
// photo again and need not walk it again.
/** @type {WeakMap<object, Promise<boolean>>} */
const memo = new WeakMap();

/**
 * Raises when `image` is cut off before the end of its picture data.
 * @param {ImageBytes} image
 */
export async function assertComplete(image) {
  let pending = memo.get(image);
  if (!pending) {
    pending = isComplete(image);
    memo.set(image, pending);
    // A failed read is tried afresh next time.
    pending.catch(() => memo.delete(image));
  }
  if (!(await pending)) throw new Error('image data cut off');
}
