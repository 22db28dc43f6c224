// Adding photos: every entry is tried in order; what cannot be taken is named in one summary.
import { Notice, state, MAX_PHOTOS, MAX_PICTURE, MAX_RAW } from '../model/index.js';
import { progress, notify, announce } from '../shell/index.js';
import { photoItem, checkedCopy, NOT_READABLE, withRoom } from '../media/index.js';
import { perform, jobsAtOnce, endPictureWorkers, inOrder } from '../formats/index.js';

export const ADDING = 'Fotos hinzufügen …';
export const TOO_MANY = 'Höchstens 500 Fotos pro Projekt.';
export const TOO_LARGE = 'Bild größer als 32 MiB.';
export const PROJECT_TOO_LARGE = 'Das Projekt darf bis zu 2 GiB Bilddaten enthalten.';
export { NOT_READABLE };

/**
 * One thing to take in: a chosen or dropped file, or an entry of the host's drop relay.
 * @typedef {{ name: string }} IntakeEntry
 */

/**
 * Adds the entries as photos. The thumbnails of a few are made at once in the picture pool
 * (each worker holding at most one full-size picture), but every entry is judged, added or
 * named in list order as if each were done before the next began. Never fails as a whole:
 * photos added before a failing entry stay.
 * @template {IntakeEntry} T
 * @param {ArrayLike<T>} entries
 * @param {(entry: T) => Blob | Promise<Blob>} [resolver] turns an entry into image data;
 *   by default the entry is the file itself
 */
export async function addPhotos(entries, resolver = (entry) => /** @type {Blob} */ (/** @type {unknown} */ (entry))) {
  const list = Array.from(entries);
  const n = list.length;
  let total = state.photos.reduce((sum, item) => sum + item.blob.size, 0);
  let added = 0;
  /** @type {string[]} */
  const skipped = [];
  // The whole batch is one step to undo.
  const batch = {};
  // Photos under way count as taken for the limits; where that would refuse one, the earlier
  // ones are finished first and the limit judged on what was really taken.
  /** @type {Map<number, number>} the sizes of the photos under way, by entry */
  const ahead = new Map();
  let aheadSize = 0;

  try {
    await inOrder(n, await jobsAtOnce(n), {
      show: (i) => progress(ADDING, i, n),
      start: async (i, drain) => {
        const entry = list[i];
        if (state.photos.length + ahead.size >= MAX_PHOTOS) await drain();
        if (state.photos.length >= MAX_PHOTOS) throw new Notice(TOO_MANY);
        const data = await resolver(entry);
        if (data.size > MAX_PICTURE) throw new Notice(TOO_LARGE);
        if (total + aheadSize + data.size > MAX_RAW) await drain();
        if (total + data.size > MAX_RAW) throw new Notice(PROJECT_TOO_LARGE);
        const { kept, width, height } = await withRoom(() => checkedCopy(data, { embedded: false }));
        ahead.set(i, kept.size);
        aheadSize += kept.size;
        return async () => {
          const made = await withRoom(() => perform({ kind: 'thumbnail', kept, declared: { width, height }, turn: 0, dated: true }));
          return photoItem(kept, made, undefined, entry?.name);
        };
      },
      take: (i, { value: item, error }) => {
        aheadSize -= ahead.get(i) ?? 0;
        ahead.delete(i);
        if (item) {
          state.add([item], batch);
          total += item.blob.size;
          added += 1;
        } else {
          const reason = error instanceof Notice ? error.message : NOT_READABLE;
          skipped.push(`${String(list[i]?.name ?? '').slice(0, 60)}: ${reason}`);
        }
      },
    });
  } finally {
    await endPictureWorkers();
  }
  progress(ADDING, n, n);

  if (added > 0) {
    announce(added === 1 ? 'Ein Foto hinzugefügt.' : `${added} Fotos hinzugefügt.`);
  }
  if (skipped.length > 0) {
    const more = skipped.length > 1 ? ` Weitere ausgelassene Dateien: ${skipped.length - 1}.` : '';
    notify(`${added} von ${n} übernommen. ${skipped[0]}${more}`, { persistent: true });
  }
}
