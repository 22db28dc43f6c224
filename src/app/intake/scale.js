// Scaling and encoding on drawing surfaces that are released as soon as they have served.
import { Notice } from '../shell/notice.js';

export const QUALITY = 0.88;
export const ENCODE_FAILED = 'Das Bild konnte nicht verarbeitet werden.';

/** @typedef {HTMLCanvasElement | OffscreenCanvas} Surface */
/** @typedef {ImageBitmap | HTMLImageElement | HTMLCanvasElement | OffscreenCanvas} Drawable */

/** @param {number} width @param {number} height @returns {Surface} */
export function createSurface(width, height) {
  if (typeof document === 'undefined') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** Frees a surface's pixels at once instead of waiting for it to be collected. @param {Surface | null | undefined} surface */
export function releaseCanvas(surface) {
  if (!surface) return;
  surface.width = 0;
  surface.height = 0;
}

/** @param {Drawable} image */
function sizeOf(image) {
  if (typeof HTMLImageElement !== 'undefined' && image instanceof HTMLImageElement) {
    return [image.naturalWidth, image.naturalHeight];
  }
  return [image.width, image.height];
}

/**
 * A new surface holding `image` scaled so that its longer edge is `edge` pixels; never enlarged
 * unless `enlarge`. The caller releases the surface.
 * @param {Drawable} image
 * @param {number} edge
 * @param {boolean} [enlarge]
 * @returns {Surface}
 */
export function scaleImage(image, edge, enlarge = false) {
  const [w, h] = sizeOf(image);
  const longer = Math.max(w, h);
  let factor = longer > 0 ? edge / longer : 1;
  if (!enlarge) factor = Math.min(factor, 1);
  // Math.round rounds halves upwards, as wanted for positive sizes.
  const surface = createSurface(Math.max(1, Math.round(w * factor)), Math.max(1, Math.round(h * factor)));
  try {
    const ctx = /** @type {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null} */ (
      surface.getContext('2d'));
    if (!ctx) throw new Error('no 2d context');
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(image, 0, 0, surface.width, surface.height);
  } catch (error) {
    releaseCanvas(surface);
    throw error;
  }
  return surface;
}

/**
 * Encodes a surface, or yields nothing when the encoder gives nothing.
 * @param {Surface} surface
 * @param {string} type
 * @returns {Promise<Blob | null>}
 */
export async function encode(surface, type) {
  try {
    if ('convertToBlob' in surface) return await surface.convertToBlob({ type, quality: QUALITY });
    return await new Promise((resolve) => surface.toBlob(resolve, type, QUALITY));
  } catch {
    return null;
  }
}

/**
 * The surface encoded in `type` (quality 0.88 where the format has one).
 * @param {Surface} surface
 * @param {string} [type]
 * @returns {Promise<Blob>}
 */
export async function toBlob(surface, type = 'image/png') {
  const blob = await encode(surface, type);
  if (!blob || blob.size === 0) throw new Notice(ENCODE_FAILED);
  return blob;
}

/**
 * PNG data of `image` with its longer edge at most `edge` pixels.
 * @param {Drawable} image
 * @param {number} edge
 */
export async function scaledPng(image, edge) {
  const surface = scaleImage(image, edge);
  try {
    return await toBlob(surface, 'image/png');
  } finally {
    releaseCanvas(surface);
  }
}
