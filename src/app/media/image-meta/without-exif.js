// A copy of a PNG or WebP file without its EXIF chunks, so that no decoder applies an
// orientation that is applied once elsewhere.
import { byteWindow, fourCC } from './byte-window.js';
import { png } from './png.js';
import { webp } from './webp.js';

/** @typedef {import('./byte-window.js').ImageBytes} ImageBytes */
/** @typedef {import('./inspect.js').ExifChunk} ExifChunk */

/** Bytes read at a time while the chunk headers are walked. */
const HEADERS_WINDOW = 262144;
/** More EXIF chunks than this make no honest file; such a copy is refused. */
const MAX_EXIF_CHUNKS = 64;

/** @param {ImageBytes} image */
const asBlob = (image) => (image instanceof Blob ? image : new Blob([/** @type {BlobPart} */ (image)]));

/**
 * The byte ranges [from, to) of every EXIF chunk of a PNG ("eXIf") or WebP ("EXIF") file up to
 * `end`, the inspected one included: a decoder may honour any of them, not only the first valid
 * one. The walk ends at IEND, or where a chunk would run past `end`.
 * @param {Blob} blob
 * @param {ExifChunk} chunk
 * @returns {Promise<Array<[number, number]>>}
 */
async function exifChunkRanges(blob, chunk) {
  const { end } = chunk;
  const format = chunk.png ? png : webp;
  // Every chunk up to the end is looked at, however many there are.
  const window = byteWindow(blob, HEADERS_WINDOW, Infinity);
  /** @type {Array<[number, number]>} */
  const ranges = [];
  let seen = false;
  for await (const s of format.segments(window, end, format.holdsExif)) {
    ranges.push([s.at, Math.min(s.next, end)]);
    if (s.at === chunk.start) seen = true;
  }
  if (!seen) {
    ranges.push([chunk.start, chunk.stop]);
    ranges.sort((a, b) => a[0] - b[0]);
  }
  if (ranges.length > MAX_EXIF_CHUNKS) throw new Error('too many EXIF chunks');
  return ranges;
}

/**
 * A copy of a PNG or WebP file without any EXIF chunk, assembled from ranges of the stored
 * bytes; only the RIFF header and the VP8X flags of a WebP (at most 21 bytes) are copied and
 * changed.
 * @param {ImageBytes} image
 * @param {ExifChunk} chunk the EXIF chunk the inspection found
 * @returns {Promise<Blob>}
 */
export async function withoutExif(image, chunk) {
  const blob = asBlob(image);
  const { end } = chunk;
  const ranges = await exifChunkRanges(blob, chunk);
  /** @type {BlobPart[]} */
  const parts = [];
  let at = 0;
  for (const [from, to] of ranges) {
    if (from > at) parts.push(blob.slice(at, from));
    at = Math.max(at, to);
  }
  if (chunk.png) {
    parts.push(blob.slice(at));
    return new Blob(parts, { type: blob.type });
  }
  // Bytes behind the RIFF end are dropped.
  if (end > at) parts.push(blob.slice(at, end));
  const removed = ranges.reduce((sum, [from, to]) => sum + (to - from), 0);
  const length = Math.min(ranges[0][0], 21);
  const prefix = new Uint8Array(await blob.slice(0, length).arrayBuffer());
  new DataView(prefix.buffer).setUint32(4, end - removed - 8, true);
  if (length === 21 && fourCC(prefix, 12) === 'VP8X') {
    prefix[20] &= ~0x08; // no EXIF any more
  }
  // The first kept range starts at 0 and is at least `length` long: swap its head for the prefix.
  const first = /** @type {Blob} */ (parts[0]);
  parts[0] = new Blob([prefix, first.slice(length)]);
  return new Blob(parts, { type: blob.type });
}
