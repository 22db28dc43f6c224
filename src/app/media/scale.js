// Scaling pictures onto drawing surfaces.
import { createSurface, context2d, releaseSurface, toBlob } from './imaging/index.js';

/** @typedef {import('./imaging/surface.js').Surface} Surface */
/** @typedef {ImageBitmap | HTMLImageElement | HTMLCanvasElement | OffscreenCanvas} Drawable */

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
    const ctx = context2d(surface);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(image, 0, 0, surface.width, surface.height);
  } catch (error) {
    releaseSurface(surface);
    throw error;
  }
  return surface;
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
    releaseSurface(surface);
  }
}
