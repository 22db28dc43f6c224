// Rebuilding the project from the recovery copy, the way a project file is opened: every photo
// is read, checked against its digest by the host and taken in with its thumbnail before the
// open project changes.
import { copyMark, Notice } from '../../model/index.js';
import { makePhoto, parseLogo } from '../../media/index.js';
import { DAMAGED, readDescription } from './description.js';

export const RESTORING = 'Projekt wiederherstellen …';

/** @typedef {import('../../host/recovery-copy.js').HostCopy} HostCopy */
/** @typedef {import('./description.js').RecoveryDescription} RecoveryDescription */

/**
 * The copy's description; a damaged one fails with the `Notice` DAMAGED.
 * @param {HostCopy} copy
 */
export async function readCopy(copy) {
  let bytes;
  try {
    bytes = await copy.read();
  } catch {
    throw new Notice(DAMAGED);
  }
  if (!(bytes instanceof Uint8Array)) throw new Notice(DAMAGED);
  return readDescription(bytes);
}

/**
 * Builds the project of the description. Any photo that cannot be read back as it was kept
 * fails the whole restore with DAMAGED.
 * @param {HostCopy} copy
 * @param {RecoveryDescription} d
 * @param {(text: string, step?: number, total?: number) => void} report
 */
export async function rebuild(copy, d, report) {
  try {
    const logo = d.logo ? await parseLogo(await copy.readPhoto(d.logo), { embedded: true }) : null;
    const n = d.photos.length;
    /** @type {{ item: import('../../model/photo-item.js').PhotoItem, sha256: string }[]} */
    const photos = [];
    for (let i = 0; i < n; i += 1) {
      report(RESTORING, i, n);
      const entry = d.photos[i];
      const blob = await copy.readPhoto(entry);
      const { sha256, type, size, ...fields } = entry;
      const marks = entry.marks.map((/** @type {any} */ m) => copyMark(m));
      const item = await makePhoto(blob, { ...fields, marks });
      photos.push({ item, sha256: entry.sha256 });
    }
    return { logo, logoSha: d.logo?.sha256 ?? null, photos };
  } catch {
    throw new Notice(DAMAGED);
  }
}
