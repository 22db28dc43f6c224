// The picture a tile shows: the kept thumbnail (760 pixels) scaled once to the pixels the tile
// shows it at, so that the engine decodes and draws a few hundred pixels per tile, not 760.
// The kept thumbnail stays what the project holds; this copy lives as long as its tile.
import { createSurface, context2d, releaseSurface, encode } from '../../media/index.js';

/** A display copy is made only when it saves at least this share of the thumbnail's pixels. */
const WORTH = 0.8;

/**
 * The pixel size at which a picture of `width` × `height` fits into a box of `boxWidth` ×
 * `boxHeight` CSS pixels on a screen of `ratio` device pixels per CSS pixel, never larger than
 * the picture itself.
 * @param {number} width
 * @param {number} height
 * @param {number} boxWidth
 * @param {number} boxHeight
 * @param {number} ratio
 */
export function shownSize(width, height, boxWidth, boxHeight, ratio) {
  const scale = Math.min(1, (Math.min(boxWidth / width, boxHeight / height) || 0) * ratio);
  return { width: Math.max(1, Math.ceil(width * scale)), height: Math.max(1, Math.ceil(height * scale)) };
}

/**
 * A copy of a loaded thumbnail at the size its box shows it, or null when the thumbnail is
 * hardly larger than that (or the engine cannot make one: the thumbnail itself is shown then).
 * @param {CanvasImageSource} picture the thumbnail as the tile's image holds it, decoded
 * @param {number} width its pixels
 * @param {number} height
 * @param {string} type the thumbnail's media type, kept for the copy (JPEG on white, or WebP
 *   that may hold transparency)
 * @param {number} boxWidth CSS pixels
 * @param {number} boxHeight CSS pixels
 * @param {number} ratio device pixels per CSS pixel
 * @returns {Promise<Blob | null>}
 */
export async function displayCopy(picture, width, height, type, boxWidth, boxHeight, ratio) {
  if (!(boxWidth > 0 && boxHeight > 0 && width > 0 && height > 0) || typeof OffscreenCanvas === 'undefined') return null;
  const size = shownSize(width, height, boxWidth, boxHeight, ratio);
  if (size.width * size.height > WORTH * width * height) return null;
  const surface = createSurface(size.width, size.height);
  try {
    const g = context2d(surface);
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(picture, 0, 0, size.width, size.height);
    return await encode(surface, type || 'image/png', 0.92);
  } catch {
    return null;
  } finally {
    releaseSurface(surface);
  }
}
