// Image data as data URL text and back. Pure: the project file format uses both directions.
import { Notice, INVALID_PROJECT } from '../model/index.js';

export const UNREADABLE_FILE = 'Die Bilddatei lässt sich nicht mehr lesen.';
export const DAMAGED_DATA = 'Die Projektdatei enthält beschädigte Bilddaten.';

const TYPES = ['image/jpeg', 'image/png', 'image/webp'];
const ALPHABET = /^[0-9A-Za-z+/=]+$/;
// "=" only as the padding at the very end.
const PADDED = /^[0-9A-Za-z+/]*={0,2}$/;
// Bytes turned into one string at a time; small enough for any engine's argument limit.
const SLICE = 0x8000;

/**
 * "data:" + media type + ";base64," + the standard Base64 text of the bytes.
 * @param {Blob} data
 */
export async function dataURL(data) {
  let bytes;
  try {
    bytes = new Uint8Array(await data.arrayBuffer());
  } catch {
    throw new Notice(UNREADABLE_FILE);
  }
  /** @type {string[]} */
  const parts = [];
  for (let at = 0; at < bytes.length; at += SLICE) {
    parts.push(String.fromCharCode.apply(null, /** @type {any} */ (bytes.subarray(at, at + SLICE))));
  }
  return `data:${data.type};base64,${btoa(parts.join(''))}`;
}

/**
 * Image data from a data URL of a JPEG, PNG or WebP image of at most `limit` bytes.
 * @param {unknown} src
 * @param {number} limit
 * @returns {Blob}
 */
export function unpack(src, limit) {
  if (typeof src !== 'string' || src.length > 4 * Math.ceil(limit / 3) + 32) throw new Notice(INVALID_PROJECT);
  const type = TYPES.find((t) => src.startsWith(`data:${t};base64,`));
  if (!type) throw new Notice(INVALID_PROJECT);
  const text = src.slice(`data:${type};base64,`.length);
  if (text.length === 0 || text.length % 4 !== 0 || !ALPHABET.test(text)) throw new Notice(INVALID_PROJECT);
  if (!PADDED.test(text)) throw new Notice(DAMAGED_DATA);
  const size = (text.length / 4) * 3 - (text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0);
  // The size follows from the text; refusing before decoding spares a large copy.
  if (size > limit) throw new Notice(INVALID_PROJECT);
  let binary;
  try {
    binary = atob(text);
  } catch {
    throw new Notice(DAMAGED_DATA);
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}
