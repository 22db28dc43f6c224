// The JPEG container: its signature, the walk over the segments before the picture data, the
// frame size and whether the picture data runs to its end marker.
import { be16 } from './byte-window.js';

/** @typedef {import('./byte-window.js').ByteWindow} ByteWindow */
/** @typedef {import('./container.js').Segment} Segment */

/** APP1, where EXIF lives. */
const APP1 = 0xe1;

/** @param {Uint8Array} head */
const canHandle = (head) => head[0] === 0xff && head[1] === 0xd8;

/**
 * The segments from the start marker up to the first scan that `wanted` picks, in order. Each
 * is yielded as soon as its 4-byte header is read, also when its data runs past `end`; the walk
 * stops at a scan or end marker, at a byte that starts no marker, at a length below 2 and where
 * no header lies before `end`. Fill bytes and markers without a length are stepped over.
 * Resolves with the position where the walk stopped.
 * @param {ByteWindow} window
 * @param {number} end
 * @param {(s: Segment) => boolean} wanted
 * @returns {AsyncGenerator<Segment, number>}
 */
async function* segments(window, end, wanted) {
  let at = 2;
  while (at + 4 <= end) {
    // Headers within the window are read without waiting: a file may hold millions of them.
    let b = window.peek(at, 4);
    let i = at - window.start;
    if (b === null) {
      b = await window.part(at, 4);
      i = 0;
    }
    if (!b || b[i] !== 0xff) break;
    const marker = b[i + 1];
    if (marker === 0xda || marker === 0xd9) break;
    if (marker === 0xff) { at += 1; continue; }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { at += 2; continue; }
    const length = be16(b, i + 2) - 2;
    if (length < 0) break;
    const next = at + 4 + length;
    const s = { name: marker, at, start: at + 4, length, next };
    if (wanted(s)) yield s;
    at = next;
  }
  return at;
}

/** @param {number} marker */
const isFrameHeader = (marker) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

/**
 * Width and height from the first frame header whose first 9 bytes lie within the first `limit`
 * bytes, or nothing.
 * @param {ByteWindow} window
 * @param {number} limit
 * @returns {Promise<[number, number] | undefined>}
 */
async function frameSize(window, limit) {
  for await (const s of segments(window, limit, (s) => isFrameHeader(/** @type {number} */ (s.name)))) {
    // A header beyond the bound ends the look, whatever comes behind it.
    if (s.at + 9 > limit) break;
    const b = await window.part(s.at + 5, 4);
    if (!b) break;
    return [be16(b, 2), be16(b, 0)];
  }
  return undefined;
}

/**
 * Whether the picture data runs to the end marker. Segments are skipped by their lengths up to
 * the first scan, so that an end marker inside metadata (an EXIF thumbnail) does not count; from
 * there the entropy-coded data is searched for the end marker, skipping stuffed bytes, restart
 * markers, fill bytes and the tables and scan headers between progressive scans. Stray bytes
 * between segments are passed over, as decoders do.
 * @param {ByteWindow} window read without a bound on the number of reads
 */
async function complete({ size, span }) {
  let pos = 2;
  let scanned = false;
  for (;;) {
    // Whole marker headers (4 bytes) are needed except right at the end of the data.
    const b = await span(pos, Math.min(4, size - pos));
    if (!b) return false;
    if (pos + 2 > size) return false;
    // The bytes of this window are searched without waiting; only a new window is awaited.
    const start = pos;
    const last = start + b.length;
    while (pos + 2 <= last) {
      const i = b.indexOf(0xff, pos - start);
      if (i < 0) { pos = last; break; } // entropy-coded data (or stray bytes, as decoders allow)
      pos = start + i;
      if (pos + 2 > last) break;
      const c = b[i + 1];
      if (c === 0xff) { pos += 1; continue; }
      if (c === 0xd9) return scanned;
      if (c < 0xc0 || (c >= 0xd0 && c <= 0xd8)) { pos += 2; continue; } // stuffed byte, RSTn, TEM
      if (pos + 4 > last) {
        if (last === size) return false;
        break;
      }
      const length = be16(b, i + 2);
      if (length < 2) return false;
      if (c === 0xda) scanned = true;
      pos += 2 + length;
      if (pos > size) return false;
    }
  }
}

export const jpeg = Object.freeze({
  type: /** @type {const} */ ('image/jpeg'),
  canHandle,
  /** @param {Uint8Array} _head @param {number} size */
  end: (_head, size) => size,
  segments,
  /** @param {Segment} s */
  holdsExif: (s) => s.name === APP1,
  frameSize,
  complete,
});
