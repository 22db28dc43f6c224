// Walks a JPEG, PNG or WebP file to its first valid EXIF block, skipping image data by position.
import { byteWindow } from './byte-window.js';
import { containerOf } from './container.js';
import { jpeg } from './jpeg.js';
import { png } from './png.js';
import { readExif } from './exif.js';

/** @typedef {(block: Uint8Array, requirePreamble: boolean) => import('./exif.js').ExifFacts | undefined} BlockReader */

/** The largest EXIF block that is read (2 MiB); blocks under 8 bytes are not read either. */
export const MAX_EXIF = 2097152;

/**
 * Where the EXIF chunk of a PNG or WebP file lies, so that a copy without it can be made.
 * @typedef {{ png: boolean, start: number, stop: number, end: number }} ExifChunk
 */
/** @typedef {{ date: string, orientation: number, time?: string, chunk?: ExifChunk }} Inspection */

/** @returns {Inspection} */
export const defaultResult = () => ({ date: '', orientation: 1 });

/**
 * Capture date, orientation and (PNG, WebP) the EXIF chunk's place in `image`.
 * Hostile data never raises; only a failure to read the bytes at all is passed on.
 * @param {import('./byte-window.js').ImageBytes | null | undefined} image
 * @param {BlockReader} [read] what is taken from the EXIF block found; `readExifClock` adds the time
 * @returns {Promise<Inspection>}
 */
export async function inspect(image, read = readExif) {
  if (!image) return defaultResult();
  const window = byteWindow(image);
  const { size, part } = window;
  if (size < 12) return defaultResult();
  const head = await part(0, 12);
  if (!head) return defaultResult();

  const format = containerOf(head);
  if (!format) return defaultResult();
  const end = format.end(head, size);

  for await (const s of format.segments(window, end, format.holdsExif)) {
    if (s.start + s.length > end) break;
    if (s.length >= 8 && s.length <= MAX_EXIF) {
      const block = await part(s.start, s.length);
      if (!block) break;
      const facts = read(block, format === jpeg);
      if (facts) {
        if (format === jpeg) return facts;
        return { ...facts, chunk: { png: format === png, start: s.at, stop: Math.min(s.next, end), end } };
      }
    }
  }
  return defaultResult();
}
