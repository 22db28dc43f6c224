// The pixel size an image declares before anything decodes it, read from its header: the
// program's type check judges it, and the report decodes to a level's size with it.
import { byteWindow, WINDOW } from './byte-window.js';
import { containerOf } from './container.js';
import { jpeg } from './jpeg.js';
import { png } from './png.js';
import { webp } from './webp.js';

/** How far into a JPEG the frame header is looked for. */
export const JPEG_SCAN = 4 * 1048576;
const HEAD = 64;

/**
 * The container found from the signature (null for none known) and the stored pixel size it
 * declares (null where the header does not give one).
 * @param {import('./byte-window.js').ImageBytes} data at least 24 bytes
 * @returns {Promise<{ format: typeof jpeg | typeof png | typeof webp | null, dimensions: [number, number] | null }>}
 */
export async function declaredSize(data) {
  const size = data instanceof Blob ? data.size : data.byteLength;
  // Reads stay within the data's size; they need no bound of their own.
  const window = byteWindow(data, WINDOW, Infinity);
  const head = (await window.part(0, Math.min(size, HEAD))) ?? new Uint8Array(0);
  const format = containerOf(head);
  let dimensions = null;
  if (format === png) dimensions = png.headerSize(head);
  else if (format === webp && head.length >= 30) dimensions = webp.headerSize(head);
  else if (format === jpeg) dimensions = await jpeg.frameSize(window, Math.min(size, JPEG_SCAN));
  return { format: format ?? null, dimensions: dimensions ?? null };
}
