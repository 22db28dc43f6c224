// Whether an image's bytes run to the end of its picture data. Browser decoders render a
// truncated JPEG, PNG or WebP without an error (the missing part stays blank), so a cut-off file
// would pass as a photo; this walk turns that into a decoding failure. Bytes behind the end of
// the picture (phones append data, e.g. the video of a motion photo) are allowed.
import { byteSize } from './byte-window.js';

/** Bytes read per slice; results never depend on it. */
export const SLICE = 1048576;

/** @typedef {import('./byte-window.js').ImageBytes} ImageBytes */

/**
 * Reads `image` in slices: `ensure(pos, n)` makes `bytes` (starting at `start`) cover the `n`
 * bytes at `pos`, or answers false when they lie beyond the data.
 * @param {ImageBytes} image
 * @param {number} slice
 */
function slices(image, slice) {
  const size = byteSize(image);
  const whole = image instanceof Blob ? null : image instanceof Uint8Array ? image : new Uint8Array(image);
  const r = {
    size,
    start: 0,
    /** @type {Uint8Array} */
    bytes: new Uint8Array(0),
    /** @param {number} pos @param {number} n */
    async ensure(pos, n) {
      if (pos >= r.start && pos + n <= r.start + r.bytes.length) return true;
      if (!(pos >= 0 && pos + n <= size)) return false;
      const stop = Math.min(size, pos + Math.max(n, slice));
      r.bytes = whole
        ? whole.subarray(pos, stop)
        : new Uint8Array(await /** @type {Blob} */ (image).slice(pos, stop).arrayBuffer());
      r.start = pos;
      return r.bytes.length >= n;
    },
    /** @param {number} pos */
    at: (pos) => r.bytes[pos - r.start],
  };
  return r;
}

/** @typedef {ReturnType<typeof slices>} Slices */

const be16 = (/** @type {Slices} */ r, /** @type {number} */ p) => (r.at(p) << 8) | r.at(p + 1);
const be32 = (/** @type {Slices} */ r, /** @type {number} */ p) => ((r.at(p) << 24) >>> 0) + (be16(r, p + 1) << 8) + r.at(p + 3);
const le32 = (/** @type {Slices} */ r, /** @type {number} */ p) => ((r.at(p + 3) << 24) >>> 0) + (r.at(p + 2) << 16) + (r.at(p + 1) << 8) + r.at(p);
const code = (/** @type {Slices} */ r, /** @type {number} */ p) => String.fromCharCode(r.at(p), r.at(p + 1), r.at(p + 2), r.at(p + 3));

/**
 * JPEG: segments are skipped by their lengths up to the first scan, so that an end marker inside
 * metadata (an EXIF thumbnail) does not count; from there the entropy-coded data is searched for
 * the end marker, skipping stuffed bytes, restart markers, fill bytes and the tables and scan
 * headers between progressive scans.
 * @param {Slices} r
 */
async function jpegComplete(r) {
  let pos = 2;
  let scanned = false;
  for (;;) {
    // Whole marker headers (4 bytes) are needed except right at the end of the data.
    if (!(await r.ensure(pos, Math.min(4, r.size - pos)))) return false;
    if (pos + 2 > r.size) return false;
    // The bytes of this slice are walked without waiting; only a new slice is awaited.
    const b = r.bytes;
    const last = r.start + b.length;
    while (pos + 2 <= last) {
      const i = b.indexOf(0xff, pos - r.start);
      if (i < 0) { pos = last; break; } // entropy-coded data (or stray bytes, as decoders allow)
      pos = r.start + i;
      if (pos + 2 > last) break;
      const c = b[i + 1];
      if (c === 0xff) { pos += 1; continue; }
      if (c === 0xd9) return scanned;
      if (c < 0xc0 || (c >= 0xd0 && c <= 0xd8)) { pos += 2; continue; } // stuffed byte, RSTn, TEM
      if (pos + 4 > last) {
        if (last === r.size) return false;
        break;
      }
      const length = (b[i + 2] << 8) | b[i + 3];
      if (length < 2) return false;
      if (c === 0xda) scanned = true;
      pos += 2 + length;
      if (pos > r.size) return false;
    }
  }
}

/**
 * PNG: chunks are walked by their lengths; the walk must reach a whole IEND chunk.
 * @param {Slices} r
 */
async function pngComplete(r) {
  let pos = 8;
  for (;;) {
    if (!(await r.ensure(pos, 8))) return false;
    const length = be32(r, pos);
    if (length > 0x7fffffff) return false;
    const next = pos + 12 + length;
    if (next > r.size) return false;
    if (code(r, pos + 4) === 'IEND') return true;
    pos = next;
  }
}

/**
 * WebP: the RIFF container must fit the file and hold the whole image chunk (a still picture or,
 * in an animation, every frame). Only the padding byte behind the last chunk may be missing.
 * @param {Slices} r
 */
async function webpComplete(r) {
  if (!(await r.ensure(0, 12))) return false;
  const end = 8 + le32(r, 4);
  if (end > r.size + 1) return false;
  let pos = 12;
  let image = false;
  while (pos + 8 <= end) {
    if (!(await r.ensure(pos, 8))) return false;
    const name = code(r, pos);
    const length = le32(r, pos + 4);
    const stop = pos + 8 + length;
    if (stop > Math.min(end, r.size)) return false;
    if (name === 'VP8 ' || name === 'VP8L' || name === 'ANMF') image = true;
    pos = stop + (length & 1);
  }
  // A RIFF size one byte beyond the file is only the last chunk's missing padding.
  return image && (end <= r.size || pos === r.size + 1);
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/**
 * Whether a JPEG, PNG or WebP image holds its picture data to the end. Data of another kind is
 * left to the decoder (true). Reads the image in slices, never whole.
 * @param {ImageBytes} image
 * @param {number} [slice]
 * @returns {Promise<boolean>}
 */
export async function isComplete(image, slice = SLICE) {
  const r = slices(image, slice);
  if (!(await r.ensure(0, 12))) return true;
  if (r.at(0) === 0xff && r.at(1) === 0xd8) return jpegComplete(r);
  if (PNG_SIGNATURE.every((v, i) => r.at(i) === v)) return pngComplete(r);
  if (code(r, 0) === 'RIFF' && code(r, 8) === 'WEBP') return webpComplete(r);
  return true;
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
