// Walks a JPEG, PNG or WebP file to its first valid EXIF block, skipping image data by position.
import { byteWindow } from './byte-window.js';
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

/** @param {Uint8Array} b @param {number} at */
const u32be = (b, at) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
/** @param {Uint8Array} b @param {number} at */
const u32le = (b, at) => ((b[at + 3] << 24) >>> 0) + (b[at + 2] << 16) + (b[at + 1] << 8) + b[at];
/** @param {Uint8Array} b @param {number} at */
const code = (b, at) => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/**
 * Capture date, orientation and (PNG, WebP) the EXIF chunk's place in `image`.
 * Hostile data never raises; only a failure to read the bytes at all is passed on.
 * @param {import('./byte-window.js').ImageBytes | null | undefined} image
 * @param {BlockReader} [read] what is taken from the EXIF block found; `readExifClock` adds the time
 * @returns {Promise<Inspection>}
 */
export async function inspect(image, read = readExif) {
  if (!image) return defaultResult();
  const { size, part } = byteWindow(image);
  if (size < 12) return defaultResult();
  const head = await part(0, 12);
  if (!head) return defaultResult();

  let kind;
  let end = size;
  let pos;
  if (head[0] === 0xff && head[1] === 0xd8) {
    kind = 'jpeg';
    pos = 2;
  } else if (PNG_SIGNATURE.every((v, i) => head[i] === v)) {
    kind = 'png';
    pos = 8;
  } else if (code(head, 0) === 'RIFF' && code(head, 8) === 'WEBP') {
    kind = 'webp';
    end = Math.min(size, 8 + u32le(head, 4));
    pos = 12;
  } else {
    return defaultResult();
  }

  while (pos < end) {
    let start; // first byte of the segment's or chunk's data
    let length;
    let next;
    let candidate;
    if (kind === 'jpeg') {
      const b = await part(pos, 4);
      if (!b || b[0] !== 0xff) break;
      const marker = b[1];
      if (marker === 0xda || marker === 0xd9) break;
      if (marker === 0xff) { pos += 1; continue; }
      if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { pos += 2; continue; }
      length = ((b[2] << 8) | b[3]) - 2;
      if (length < 0) break;
      start = pos + 4;
      next = start + length;
      if (next > end) break;
      candidate = marker === 0xe1;
    } else if (kind === 'png') {
      const b = await part(pos, 8);
      if (!b || code(b, 4) === 'IEND') break;
      length = u32be(b, 0);
      start = pos + 8;
      next = start + length + 4;
      if (next > end) break;
      candidate = code(b, 4) === 'eXIf';
    } else {
      const b = await part(pos, 8);
      if (!b) break;
      length = u32le(b, 4);
      start = pos + 8;
      next = start + length + (length & 1);
      // The padding byte behind the last chunk may be missing.
      if (start + length > end) break;
      candidate = code(b, 0) === 'EXIF';
    }

    if (candidate && length >= 8 && length <= MAX_EXIF) {
      const block = await part(start, length);
      if (!block) break;
      const facts = read(block, kind === 'jpeg');
      if (facts) {
        if (kind === 'jpeg') return facts;
        return {
          ...facts,
          chunk: { png: kind === 'png', start: start - 8, stop: Math.min(next, end), end },
        };
      }
    }
    pos = next;
  }
  return defaultResult();
}
