// Adding photos: every entry is tried in order; what cannot be taken is named in one summary.
import { Notice } from '../shell/notice.js';
import { progress } from '../shell/run.js';
import { notify } from '../shell/notify.js';
import { announce } from '../shell/announce.js';
import { state, MAX_PHOTOS, MAX_PICTURE, MAX_RAW } from '../project/index.js';
import { makePhoto } from './make-photo.js';

export const ADDING = 'Fotos hinzufügen …';
export const TOO_MANY = 'Höchstens 500 Fotos pro Projekt.';
export const TOO_LARGE = 'Bild größer als 32 MiB.';
export const PROJECT_TOO_LARGE = 'Das Projekt darf bis zu 2 GiB Bilddaten enthalten.';
export const NOT_READABLE = 'Bild nicht lesbar.';

/**
 * One thing to take in: a chosen or dropped file, or an entry of the host's drop relay.
 * @typedef {{ name: string }} IntakeEntry
 */

/**
 * Adds the entries as photos, one after the other, so that at most one full-size decoded image
 * exists at a time. Never fails as a whole: photos added before a failing entry stay.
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

  for (const [i, entry] of list.entries()) {
    progress(ADDING, i, n);
    try {
      if (state.photos.length >= MAX_PHOTOS) throw new Notice(TOO_MANY);
      const data = await resolver(entry);
      if (data.size > MAX_PICTURE) throw new Notice(TOO_LARGE);
      if (total + data.size > MAX_RAW) throw new Notice(PROJECT_TOO_LARGE);
      const item = await makePhoto(data, undefined, entry?.name);
      state.add([item], batch);
      total += item.blob.size;
      added += 1;
    } catch (error) {
      const reason = error instanceof Notice ? error.message : NOT_READABLE;
      skipped.push(`${String(entry?.name ?? '').slice(0, 60)}: ${reason}`);
    }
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
