// Decoding an image as stored and the whole-pixel moves that make it upright; `Picture`
// (picture.js) is what the tile, the marking editor and the report ask.
import { metadata } from './metadata.js';
import { assertComplete } from './complete.js';
import { createSurface, context2d, releaseSurface, encode } from '../imaging/index.js';
import { withoutExif } from './without-exif.js';

/** @typedef {import('./byte-window.js').ImageBytes} ImageBytes */

/**
 * The affine map (a, b, c, d, e, f) that takes a stored point (x, y) of a w × h picture to
 * (a·x + c·y + e, b·x + d·y + f) on the upright surface.
 * @param {number} orientation 1 to 8
 * @param {number} w stored width
 * @param {number} h stored height
 * @returns {[number, number, number, number, number, number]}
 */
export function orientationTransform(orientation, w, h) {
  switch (orientation) {
    case 2: return [-1, 0, 0, 1, w, 0];
    case 3: return [-1, 0, 0, -1, w, h];
    case 4: return [1, 0, 0, -1, 0, h];
    case 5: return [0, 1, 1, 0, 0, 0];
    case 6: return [0, 1, -1, 0, h, 0];
    case 7: return [0, -1, -1, 0, h, w];
    case 8: return [0, -1, 1, 0, 0, w];
    default: return [1, 0, 0, 1, 0, 0];
  }
}

/** @param {ImageBytes} image */
const asBlob = (image) => (image instanceof Blob ? image : new Blob([/** @type {BlobPart} */ (image)]));

/**
 * `source` turned and mirrored as `orientation` asks, drawn once at its own size onto a new
 * surface, which the caller releases.
 * @param {CanvasImageSource & { width: number, height: number }} source
 * @param {number} orientation
 * @returns {import('../imaging/surface.js').Surface}
 */
export function orientSurface(source, orientation) {
  const w = source.width;
  const h = source.height;
  const sideways = orientation >= 5;
  const canvas = createSurface(sideways ? h : w, sideways ? w : h);
  try {
    const ctx = context2d(canvas);
    // Whole-pixel moves only: nothing to interpolate.
    ctx.imageSmoothingEnabled = false;
    ctx.setTransform(...orientationTransform(orientation, w, h));
    ctx.drawImage(source, 0, 0);
  } catch (error) {
    releaseSurface(canvas);
    throw error;
  }
  return canvas;
}

/**
 * `raw` (the stored picture) turned and mirrored as `orientation` asks, drawn once at full size.
 * The caller keeps ownership of `raw`; the surface is released before this returns.
 * @param {ImageBitmap} raw
 * @param {number} orientation
 * @returns {Promise<ImageBitmap>}
 */
export async function orientBitmap(raw, orientation) {
  const canvas = orientSurface(raw, orientation);
  try {
    if ('transferToImageBitmap' in canvas) return canvas.transferToImageBitmap();
    return await createImageBitmap(canvas);
  } finally {
    releaseSurface(canvas);
  }
}

// Whether the decoder applies a JPEG's EXIF orientation by itself; asked once with a tiny JPEG
// made here (2 × 1 pixels, orientation 6: a decoder that honours it yields 1 × 2).
/** @type {Promise<boolean> | undefined} */
let jpegTurnedByDecoder;

async function probeJpegOrientation() {
  const canvas = createSurface(2, 1);
  try {
    const ctx = context2d(canvas);
    ctx.fillStyle = '#808080';
    ctx.fillRect(0, 0, 2, 1);
    const jpeg = await encode(canvas, 'image/jpeg');
    if (!jpeg || jpeg.type !== 'image/jpeg') return true;
    const app1 = new Uint8Array([
      0xff, 0xe1, 0x00, 0x22, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, // APP1, length 34, "Exif\0\0"
      0x4d, 0x4d, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, // big-endian TIFF, IFD0 at 8
      0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, // orientation 6
      0x00, 0x00, 0x00, 0x00, // no next directory
    ]);
    const tagged = new Blob([jpeg.slice(0, 2), app1, jpeg.slice(2)], { type: 'image/jpeg' });
    const bitmap = await createImageBitmap(tagged);
    const turned = bitmap.width === 1 && bitmap.height === 2;
    bitmap.close();
    return turned;
  } catch {
    return true;
  } finally {
    releaseSurface(canvas);
  }
}

/**
 * A decoded bitmap with the steps `decodedPicture` gave applied, as a new bitmap; `bitmap` is
 * closed (also on failure).
 * @param {ImageBitmap} bitmap
 * @param {readonly number[]} steps
 * @returns {Promise<ImageBitmap>}
 */
export async function uprightBitmap(bitmap, steps) {
  let upright = bitmap;
  try {
    for (const step of steps) {
      const next = await orientBitmap(upright, step);
      upright.close();
      upright = next;
    }
  } catch (error) {
    upright.close();
    throw error;
  }
  return upright;
}

/** The orientation that gives 0 to 3 quarter turns clockwise. */
const TURNS = Object.freeze([0, 6, 3, 8]);

/**
 * The size a decoding should be reduced to: the stored `width` × `height` (sides swapped when
 * the decoder turns the picture itself) brought to the longer edge `edge` as a drawing surface
 * would be (see `scaleImage`); none when the picture is not larger than that.
 * @param {DecodeFit | undefined} fit
 * @param {boolean} sideways
 * @returns {{ resizeWidth: number, resizeHeight: number } | null}
 */
function reducedSize(fit, sideways) {
  if (!fit) return null;
  const longer = Math.max(fit.width, fit.height);
  if (!(longer > fit.edge)) return null;
  const factor = fit.edge / longer;
  const w = Math.max(1, Math.round(fit.width * factor));
  const h = Math.max(1, Math.round(fit.height * factor));
  return sideways ? { resizeWidth: h, resizeHeight: w } : { resizeWidth: w, resizeHeight: h };
}

/**
 * Decodes `blob`, reduced to `size` while decoding where one is given: the same pixels as a
 * high-quality reduction of the whole picture, without a full-size picture held. A decoder that
 * reduces before it turns (the result's sides swapped) is answered with the full-size picture.
 * @param {Blob} blob
 * @param {{ resizeWidth: number, resizeHeight: number } | null} size
 * @returns {Promise<{ bitmap: ImageBitmap, reduced: boolean }>}
 */
async function decode(blob, size) {
  if (size) {
    const bitmap = await createImageBitmap(blob, { ...size, resizeQuality: 'high' });
    if (bitmap.width === size.resizeWidth && bitmap.height === size.resizeHeight) return { bitmap, reduced: true };
    bitmap.close();
  }
  return { bitmap: await createImageBitmap(blob), reduced: false };
}

/**
 * The stored (declared) pixel size of a picture and the longer edge it is wanted at.
 * @typedef {{ width: number, height: number, edge: number }} DecodeFit
 */

/**
 * An image decoded as stored, with the orientations (1 to 8) still to be applied in order to
 * make it upright and turned by `turn`. Each orientation is applied exactly once: JPEG by the
 * decoder (or by the steps, where the decoder does not), PNG and WebP by the steps from a copy
 * without the EXIF chunk so that no decoder turns them a second time. Whole-pixel moves commute with
 * scaling, so a caller that wants the picture smaller scales first and turns the small copy.
 * With `fit` the picture is reduced while it is decoded (`reduced` says whether it was), so
 * that no full-size picture is made at all; `full` is the size the bitmap would have at full
 * size. The caller owns the bitmap and closes it.
 * @param {ImageBytes} image
 * @param {number} [turn]
 * @param {DecodeFit} [fit]
 * @returns {Promise<{ bitmap: ImageBitmap, steps: number[], reduced: boolean, full: { width: number, height: number } }>}
 */
export async function decodedPicture(image, turn = 0, fit) {
  // Decoders show cut-off data without complaint; here it fails like any damaged image.
  await assertComplete(image);
  const { orientation, chunk } = await metadata(image);
  /** @type {number[]} */
  const steps = [];
  let decoded;
  let turnedByDecoder = false;
  if (!chunk || orientation === 1) {
    // Only a JPEG can have an orientation without a chunk; ask the decoder before decoding, so
    // that no probe runs while a full-size picture is held.
    const turnHere = !chunk && orientation !== 1 && !(await (jpegTurnedByDecoder ??= probeJpegOrientation()));
    turnedByDecoder = !chunk && !turnHere && orientation >= 5;
    decoded = await decode(asBlob(image), reducedSize(fit, turnedByDecoder));
    if (turnHere) steps.push(orientation);
  } else {
    decoded = await decode(await withoutExif(image, chunk), reducedSize(fit, false));
    steps.push(orientation);
  }
  if (TURNS[turn]) steps.push(TURNS[turn]);
  const { bitmap, reduced } = decoded;
  const full = !reduced || !fit
    ? { width: bitmap.width, height: bitmap.height }
    : turnedByDecoder ? { width: fit.height, height: fit.width } : { width: fit.width, height: fit.height };
  return { bitmap, reduced, steps, full };
}
