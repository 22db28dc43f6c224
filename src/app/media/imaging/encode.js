// Encoding drawing surfaces: one call for every format, and the rule for compact pictures
// (WebP where the engine encodes it, else JPEG on white).
import { Notice } from '../../model/index.js';
import { createSurface, context2d, releaseSurface } from './surface.js';

/** @typedef {import('./surface.js').Surface} Surface */

export const QUALITY = 0.88;
export const ENCODE_FAILED = 'Das Bild konnte nicht verarbeitet werden.';

/**
 * The surface encoded as the engine does it (its own quality where none is given); the engine
 * may answer with another type than asked.
 * @param {Surface} surface
 * @param {string} type
 * @param {number} [quality]
 * @returns {Promise<Blob | null>}
 */
export function encode(surface, type, quality) {
  if ('convertToBlob' in surface) return surface.convertToBlob({ type, quality });
  return new Promise((resolve) => surface.toBlob(resolve, type, quality));
}

/**
 * The surface encoded in `type` (quality 0.88 where the format has one); a failed or empty
 * encoding is a Notice.
 * @param {Surface} surface
 * @param {string} [type]
 * @returns {Promise<Blob>}
 */
export async function toBlob(surface, type = 'image/png') {
  let blob = null;
  try {
    blob = await encode(surface, type, QUALITY);
  } catch {
    blob = null;
  }
  if (!blob || blob.size === 0) throw new Notice(ENCODE_FAILED);
  return blob;
}

// Whether the engine encodes WebP, asked once with a 1 × 1 surface: WebKitGTK answers a WebP
// request with PNG, which would be encoded for nothing with every picture.
/** @type {Promise<boolean> | undefined} */
let webpAnswer;

async function probeWebp() {
  const surface = createSurface(1, 1);
  try {
    // An OffscreenCanvas encodes only once it has a context.
    context2d(surface).fillRect(0, 0, 1, 1);
    const blob = await encode(surface, 'image/webp');
    return !!blob && blob.type === 'image/webp' && blob.size > 0;
  } catch {
    return false;
  } finally {
    releaseSurface(surface);
  }
}

/** @returns {Promise<boolean>} */
export function encodesWebp() {
  return (webpAnswer ??= probeWebp());
}

/**
 * Paints white behind what the surface holds, so that transparency comes out white.
 * @param {Surface} surface
 */
export function whiteBehind(surface) {
  const ctx = context2d(surface);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, surface.width, surface.height);
  ctx.restore();
}

/**
 * The surface as WebP, or, where the engine does not encode WebP, as JPEG on white, so that
 * hundreds of such pictures stay small.
 * @param {Surface} surface
 * @returns {Promise<Blob>}
 */
export async function compactBlob(surface) {
  if (await encodesWebp()) {
    let webp = null;
    try {
      webp = await encode(surface, 'image/webp', QUALITY);
    } catch {
      webp = null;
    }
    if (webp && webp.type === 'image/webp' && webp.size > 0) return webp;
  }
  whiteBehind(surface);
  return toBlob(surface, 'image/jpeg');
}
