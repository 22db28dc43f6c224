// Turning a chosen, stored or embedded logo into a `LogoImage`.
import { Notice, MAX_LOGO } from '../model/index.js';
import { picture } from './picture.js';
import { scaledPng } from './scale.js';
import { MISSING_OR_TOO_BIG } from './image-type.js';
import { dataURL, unpack } from './data-url.js';

/**
 * The company logo: image data and the same image as a data URL.
 * @typedef {object} LogoImage
 * @property {Blob} blob PNG of at most 640 px for a chosen logo, else the data as stored; at most 2 MiB
 * @property {string} src "data:" + media type + ";base64," + the Base64 text of the bytes
 */

/** Longer edge of a logo the user chose, in pixels. */
export const LOGO_EDGE = 640;
export const LOGO_TOO_LARGE = 'Das Logo ist zu groß.';

/**
 * A `LogoImage` from a file, image data or data URL text; null for no source. A chosen logo is
 * reduced to a PNG of at most 640 px; `embedded` data (project file, local memory) is kept as it
 * came and must carry the type its bytes have.
 * @param {Blob | string | null | undefined} source
 * @param {{ embedded?: boolean }} [how]
 * @returns {Promise<LogoImage | null>}
 */
export async function parseLogo(source, { embedded = false } = {}) {
  if (source === null || source === undefined) return null;
  const text = typeof source === 'string' ? source : null;
  const data = text !== null ? unpack(text, MAX_LOGO) : source;
  // Anything else (a stored number or object) is no image data at all.
  if (!(data instanceof Blob)) throw new Notice(MISSING_OR_TOO_BIG);
  const { data: kept, bitmap } = await picture(data, embedded);
  try {
    const blob = embedded ? kept : await scaledPng(bitmap, LOGO_EDGE);
    if (blob.size > MAX_LOGO) throw new Notice(LOGO_TOO_LARGE);
    return { blob, src: text ?? (await dataURL(blob)) };
  } finally {
    bitmap.close();
  }
}
