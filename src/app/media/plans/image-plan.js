// Image plans: the photo intake's checks and limits, and a picture as the plan is shown.
import { Picture, uprightBitmap } from '../image-meta/index.js';
import { checkedCopy, keptPicture } from '../picture.js';
import { compactBlob, toBlob } from '../imaging/encode.js';
import { createSurface, context2d, releaseSurface } from '../imaging/surface.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */

/**
 * An image plan. Its positions are fractions of the picture as shown, so the picture is upright:
 * the kept bytes themselves where the engine decodes them upright (no orientation, or one its
 * decoder applies), else the bytes turned upright and encoded anew (PNG stays PNG, others as
 * compact pictures are). Its size is the upright picture's.
 * @param {Blob} data
 * @param {string} name
 * @param {boolean} embedded
 * @returns {Promise<Plan>}
 */
export async function imagePlan(data, name, embedded) {
  const { kept, width, height } = await checkedCopy(data, { embedded });
  const { bitmap, steps } = await keptPicture(new Picture(kept), { width, height });
  if (steps.length === 0) {
    const shown = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return { blob: kept, name, page: 1, picture: kept, ...shown };
  }
  const upright = await uprightBitmap(bitmap, steps);
  const surface = createSurface(upright.width, upright.height);
  try {
    context2d(surface).drawImage(upright, 0, 0);
    const picture = kept.type === 'image/png' ? await toBlob(surface, 'image/png') : await compactBlob(surface);
    return { blob: kept, name, page: 1, picture, width: upright.width, height: upright.height };
  } finally {
    upright.close();
    releaseSurface(surface);
  }
}
