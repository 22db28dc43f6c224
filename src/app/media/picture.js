// Taking one image in: its type from its content, a private copy of its bytes, its upright bitmap.
import { Picture } from './image-meta/index.js';
import { Notice } from '../model/index.js';
import { measuredImage, safeDimensions } from './image-type.js';
import { held, hasRoom, sizedMemory, MEMORY_FULL } from './held.js';
import { keptFrom } from './file-links.js';

export const WRONG_EMBEDDED_TYPE = 'Das eingebettete Bild hat ein falsches Dateiformat.';
export const UNREADABLE = 'Bild beschädigt oder nicht lesbar.';

/**
 * Decodes with `decode`, and tells why it failed: the bytes, or a memory too full to read them.
 * Where the memory has room after a failure, the picture is decoded once more, since the engine
 * may have given memory back in between; only a second failure with room to spare calls it
 * damaged.
 * @template T
 * @param {() => Promise<T>} decode
 * @returns {Promise<T>}
 */
async function decodedOrWhy(decode) {
  try {
    return await decode();
  } catch {
    if (!(await hasRoom())) throw new Notice(MEMORY_FULL);
  }
  try {
    return await decode();
  } catch {
    throw new Notice((await hasRoom()) ? UNREADABLE : MEMORY_FULL);
  }
}

/**
 * The bytes to keep, labelled with the type found. A user's file is read into memory now, so
 * that later changes on disk never reach the project; data already in memory is not copied.
 * @param {Blob} data
 * @param {string} type
 * @returns {Promise<Blob>}
 */
export async function keep(data, type) {
  if (typeof File !== 'undefined' && data instanceof File) {
    await sizedMemory();
    const kept = await held(new Blob([await data.arrayBuffer()], { type }));
    keptFrom(data, kept);
    return kept;
  }
  const kept = data.type === type ? data : data.slice(0, data.size, type);
  keptFrom(data, kept);
  return kept;
}

/**
 * The bytes to keep after the type check, with the declared pixel size as stored; `embedded`
 * data must already carry its type.
 * @param {Blob} data
 * @param {{ embedded: boolean }} how
 * @returns {Promise<{ kept: Blob, width: number, height: number }>}
 */
export async function checkedCopy(data, { embedded }) {
  const { type, width, height } = await measuredImage(data);
  if (embedded && data.type !== type) throw new Notice(WRONG_EMBEDDED_TYPE);
  return { kept: await keep(data, type), width, height };
}

/**
 * Decodes a picture of kept bytes as stored (see `Picture.decoded`), reduced to the longer edge
 * `edge` while decoding where that is given; `width` × `height` is the declared size found by the
 * type check. A decoding failure is the damaged-picture Notice, unless the engine's memory is
 * full; a size out of bounds is refused.
 * @param {Picture} kept
 * @param {{ width: number, height: number }} declared
 * @param {number} [edge]
 * @returns {Promise<{ bitmap: ImageBitmap, steps: number[] }>}
 */
export async function keptPicture(kept, declared, edge) {
  const { bitmap, steps, reduced } = await decodedOrWhy(() => kept.decoded(edge ? { ...declared, edge } : undefined));
  try {
    // Quarter turns keep the sides, so the stored size is checked; a picture reduced while
    // decoding has only its declared size.
    if (reduced) safeDimensions(declared.width, declared.height);
    else safeDimensions(bitmap.width, bitmap.height);
  } catch (error) {
    bitmap.close();
    throw error;
  }
  return { bitmap, steps };
}

/**
 * Checks and keeps an image and decodes it upright. `embedded` data (from a project file, the
 * local memory or the example) must carry the type its bytes have. The caller closes the bitmap.
 * @param {Blob} data
 * @param {boolean} [embedded]
 * @returns {Promise<{ data: Blob, bitmap: ImageBitmap }>}
 */
export async function picture(data, embedded = false) {
  const { kept } = await checkedCopy(data, { embedded });
  const bitmap = await decodedOrWhy(() => new Picture(kept).upright());
  try {
    safeDimensions(bitmap.width, bitmap.height);
  } catch (error) {
    bitmap.close();
    throw error;
  }
  return { data: kept, bitmap };
}
