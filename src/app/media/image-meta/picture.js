// A photo's picture: its bytes, the orientation their container gives and the photo's own
// quarter turns. Every upright drawing of a photo (tile, editor, report) asks it.
import { decodedPicture, uprightBitmap, orientSurface } from './upright.js';
import { declaredSize } from './declared-size.js';
import { releaseSurface } from '../imaging/index.js';

/** @typedef {import('./byte-window.js').ImageBytes} ImageBytes */
/** @typedef {import('../imaging/surface.js').Surface} Surface */
/** @typedef {import('./upright.js').DecodeFit} DecodeFit */

/**
 * The picture decoded as stored, and the orientations (1 to 8) still to be applied in order.
 * @typedef {{ bitmap: ImageBitmap, steps: number[], reduced: boolean, full: { width: number, height: number } }} Decoded
 */

export class Picture {
  /**
   * @param {ImageBytes} bytes
   * @param {{ turn?: number }} [options] `turn`: the photo's quarter turns clockwise after the
   *   orientation of its bytes, 0 to 3; a picture that is no photo (a logo) has none
   */
  constructor(bytes, { turn = 0 } = {}) {
    this.bytes = bytes;
    this.turn = turn;
  }

  /**
   * The picture of a photo record.
   * @param {{ blob: Blob, turn: number }} photo
   */
  static of(photo) {
    return new Picture(photo.blob, { turn: photo.turn });
  }

  /**
   * Decoded as stored, reduced to `fit` while decoding where one is given (see `decodedPicture`).
   * Whole-pixel moves commute with scaling, so a caller that wants the picture smaller scales the
   * bitmap first and then turns the small copy with `uprightSurface`. The caller closes the bitmap.
   * @param {DecodeFit} [fit]
   * @returns {Promise<Decoded>}
   */
  decoded(fit) {
    return decodedPicture(this.bytes, this.turn, fit);
  }

  /**
   * Upright and turned at full size. The caller closes the bitmap.
   * @returns {Promise<ImageBitmap>}
   */
  async upright() {
    const { bitmap, steps } = await this.decoded();
    return uprightBitmap(bitmap, steps);
  }

  /**
   * Upright and turned, decoded at the longer edge `edge`, with the upright size it has at full
   * size; bytes whose header gives no size are decoded whole. The caller closes the bitmap.
   * @param {number} edge
   * @returns {Promise<{ bitmap: ImageBitmap, full: { width: number, height: number } }>}
   */
  async uprightAt(edge) {
    const { dimensions } = await declaredSize(this.bytes);
    const fit = dimensions ? { width: dimensions[0], height: dimensions[1], edge } : undefined;
    const { bitmap, steps, full } = await this.decoded(fit);
    return {
      bitmap: await uprightBitmap(bitmap, steps),
      full: sidesSwapped(steps) ? { width: full.height, height: full.width } : full,
    };
  }
}

/**
 * Whether `steps` leave the picture on its side: orientations 5 to 8 swap the sides.
 * @param {readonly number[]} steps
 */
function sidesSwapped(steps) {
  return steps.filter((step) => step >= 5).length % 2 === 1;
}

/**
 * `surface` with `steps` (from `Picture.decoded`) applied, as a new surface; `surface` and every
 * surface in between are released, also on failure.
 * @param {Surface} surface
 * @param {readonly number[]} steps
 * @returns {Surface}
 */
export function uprightSurface(surface, steps) {
  let current = surface;
  for (const step of steps) {
    let next;
    try {
      next = orientSurface(current, step);
    } finally {
      releaseSurface(current);
    }
    current = next;
  }
  return current;
}

/**
 * A copy of `surface` turned by a quarter: clockwise for 1, the other way for −1. Quarter turns
 * move whole pixels, so nothing is resampled. The caller keeps `surface`.
 * @param {CanvasImageSource & { width: number, height: number }} surface
 * @param {1 | -1} quarter
 * @returns {Surface}
 */
export function turnedSurface(surface, quarter) {
  return orientSurface(surface, quarter === 1 ? 6 : 8);
}

/**
 * The upright picture of image bytes turned by `turn` quarter turns, for callers that hold bytes
 * and no photo; see `Picture.upright`.
 * @param {ImageBytes} image
 * @param {number} [turn]
 * @returns {Promise<ImageBitmap>}
 */
export function displayBitmap(image, turn = 0) {
  return new Picture(image, { turn }).upright();
}
