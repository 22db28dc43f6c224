// Rebuilding the project from the recovery copy, the way a project file is opened: every plan and
// photo is read, checked against its digest by the host and taken in (a photo with its thumbnail)
// before the open project changes.
import { copyMark, Notice } from '../../model/index.js';
import { makePhoto, parseLogo, readPlan } from '../../media/index.js';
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
 * Builds the project of the description. Any photo or plan that cannot be read back as it was
 * kept fails the whole restore with DAMAGED. Each photo carries its position on the plans built.
 * @param {HostCopy} copy
 * @param {RecoveryDescription} d
 * @param {(text: string, step?: number, total?: number) => void} report
 */
export async function rebuild(copy, d, report) {
  try {
    const logo = d.logo ? await parseLogo(await copy.readPhoto(d.logo), { embedded: true }) : null;
    /** @type {{ plan: import('../../model/photo-item.js').Plan, sha256: string }[]} */
    const plans = [];
    for (const ref of d.plans) plans.push({ plan: await readPlan(await copy.readPhoto(ref), ref.name, ref.page), sha256: ref.sha256 });
    const n = d.photos.length;
    /** @type {{ item: import('../../model/photo-item.js').PhotoItem, sha256: string }[]} */
    const photos = [];
    for (let i = 0; i < n; i += 1) {
      report(RESTORING, i, n);
      const entry = d.photos[i];
      const blob = await copy.readPhoto(entry);
      const { sha256, type, size, position, ...fields } = entry;
      const marks = entry.marks.map((/** @type {any} */ m) => copyMark(m));
      const item = await makePhoto(blob, { ...fields, marks });
      item.position = position ? { plan: plans[position.plan].plan, x: position.x, y: position.y, angle: position.angle } : null;
      photos.push({ item, sha256: entry.sha256 });
    }
    return { logo, logoSha: d.logo?.sha256 ?? null, plans, photos };
  } catch {
    throw new Notice(DAMAGED);
  }
}
