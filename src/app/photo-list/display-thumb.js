// The picture a tile shows: the kept thumbnail (760 pixels) scaled once to the pixels the tile
// shows it at, so that the engine decodes and draws a few hundred pixels per tile, not 760.
// The kept thumbnail stays what the project holds; this copy lives as long as its tile.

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
 * A copy of `thumb` at the size its box shows it, or null when the thumbnail is hardly larger
 * than that (or the engine cannot make one: the thumbnail itself is shown then).
 * @param {Blob} thumb
 * @param {number} boxWidth CSS pixels
 * @param {number} boxHeight CSS pixels
 * @param {number} ratio device pixels per CSS pixel
 * @returns {Promise<Blob | null>}
 */
export async function displayCopy(thumb, boxWidth, boxHeight, ratio) {
  if (!(boxWidth > 0 && boxHeight > 0) || typeof OffscreenCanvas === 'undefined') return null;
  let bitmap;
  try {
    bitmap = await createImageBitmap(thumb);
  } catch {
    return null;
  }
  /** @type {OffscreenCanvas | null} */
  let surface = null;
  try {
    const size = shownSize(bitmap.width, bitmap.height, boxWidth, boxHeight, ratio);
    if (size.width * size.height > WORTH * bitmap.width * bitmap.height) return null;
    surface = new OffscreenCanvas(size.width, size.height);
    const g = surface.getContext('2d');
    if (!g) return null;
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(bitmap, 0, 0, size.width, size.height);
    // The thumbnail's own type (JPEG on white, or WebP that may hold transparency).
    return await surface.convertToBlob({ type: thumb.type || 'image/png', quality: 0.92 });
  } catch {
    return null;
  } finally {
    bitmap.close();
    if (surface) {
      surface.width = 0;
      surface.height = 0;
    }
  }
}
