// Recognises an image by its signature and measures its declared size before anything decodes it.
// Pure: no DOM, so that it can be tested on bytes alone.
import { Notice } from '../shell/notice.js';
import { MAX_PICTURE, MAX_PIXELS, MAX_EDGE, MiB } from '../project/limits.js';

export const MISSING_OR_TOO_BIG = 'Bild fehlt oder überschreitet 32 MiB.';
export const UNKNOWN_WEBP = 'Unbekanntes WebP-Format.';
export const BAD_SIZE = 'Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).';
export const NOT_AN_IMAGE = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.';

/** How far into a JPEG the frame header is looked for. */
export const JPEG_SCAN = 4 * MiB;
const HEAD = 64;
const STEP = 65536;

/** @typedef {Blob | Uint8Array} ImageInput */

/** @param {ImageInput} data @param {number} start @param {number} stop */
async function bytes(data, start, stop) {
  if (data instanceof Uint8Array) return data.subarray(start, stop);
  return new Uint8Array(await data.slice(start, stop).arrayBuffer());
}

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

/**
 * The media type found from the data's signature: "image/jpeg", "image/png" or "image/webp".
 * The declared pixel size is checked on the way; a type suggested by a file name never counts.
 * @param {ImageInput} data
 * @returns {Promise<'image/jpeg' | 'image/png' | 'image/webp'>}
 */
export async function imageType(data) {
  const size = data instanceof Uint8Array ? data.byteLength : data?.size;
  if (!(size > 23 && size <= MAX_PICTURE)) throw new Notice(MISSING_OR_TOO_BIG);
  const b = await bytes(data, 0, HEAD);
  const n = b.length;
  const text = (/** @type {number} */ at) => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);
  const be32 = (/** @type {number} */ at) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
  const le16 = (/** @type {number} */ at) => b[at] | (b[at + 1] << 8);
  const le24 = (/** @type {number} */ at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);

  if (b[0] === 0x89 && text(0) === '\x89PNG' && text(4) === '\r\n\x1a\n' && text(12) === 'IHDR') {
    safeDimensions(be32(16), be32(20));
    return 'image/png';
  }

  if (n >= 30 && text(0) === 'RIFF' && text(8) === 'WEBP') {
    const kind = text(12);
    let width;
    let height;
    if (kind === 'VP8X') {
      width = 1 + le24(24);
      height = 1 + le24(27);
    } else if (kind === 'VP8 ') {
      width = le16(26) & 0x3fff;
      height = le16(28) & 0x3fff;
    } else if (kind === 'VP8L') {
      const bits = (b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24)) >>> 0;
      width = 1 + (bits & 0x3fff);
      height = 1 + ((bits >>> 14) & 0x3fff);
    } else {
      throw new Notice(UNKNOWN_WEBP);
    }
    safeDimensions(width, height);
    return 'image/webp';
  }

  if (b[0] === 0xff && b[1] === 0xd8) {
    const [width, height] = await jpegSize(data, Math.min(size, JPEG_SCAN));
    if (width !== undefined) {
      safeDimensions(width, height);
      return 'image/jpeg';
    }
  }
  throw new Notice(NOT_AN_IMAGE);
}

/**
 * Width and height from the first frame header within the first `limit` bytes of a JPEG, or
 * nothing. The walk reads forward in steps rather than the whole 4 MiB at once.
 * @param {ImageInput} data
 * @param {number} limit
 * @returns {Promise<[number, number] | []>}
 */
async function jpegSize(data, limit) {
  let start = 0;
  /** @type {Uint8Array} */
  let window = new Uint8Array(0);
  let q = 2;
  while (q + 9 <= limit) {
    if (q + 9 > start + window.length) {
      start = q;
      window = await bytes(data, q, Math.min(limit, q + STEP));
    }
    const at = q - start;
    if (window[at] !== 0xff) break;
    const c = window[at + 1];
    if (c === 0xff) { q += 1; continue; }
    if (c === 0xda || c === 0xd9) break;
    if (c === 0x01 || (c >= 0xd0 && c <= 0xd7)) { q += 2; continue; }
    const length = (window[at + 2] << 8) | window[at + 3];
    if (length < 2) break;
    if (c >= 0xc0 && c <= 0xcf && c !== 0xc4 && c !== 0xc8 && c !== 0xcc) {
      const height = (window[at + 5] << 8) | window[at + 6];
      const width = (window[at + 7] << 8) | window[at + 8];
      return [width, height];
    }
    q += 2 + length;
  }
  return [];
}
