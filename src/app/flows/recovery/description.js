// The recovery copy's description: what it holds besides the photos' bytes, built from a
// snapshot and checked when it is read back. Pure: no DOM.
import { validateProject, TOP, PHOTO, PLAN, LATEST, FORMAT } from '../../formats/index.js';
import { Notice } from '../../model/index.js';

export const RECOVERY_FORMAT = 'MerkaloBilder-Wiederherstellung';
export const DAMAGED =
  'Das nicht gespeicherte Projekt lässt sich nicht wiederherstellen: Die Kopie ist beschädigt oder unvollständig. Sie wurde aufbewahrt, nicht gelöscht.';

/** @typedef {import('./project-adapter.js').ProjectSnapshot} ProjectSnapshot */

/**
 * A part of the copy: the digest of a photo's, the logo's or a plan's bytes (as the host named
 * them), type and size.
 * @typedef {{ sha256: string, type: string, size: number }} PartRef
 */

/**
 * The checked description. Project and photo members are those of the newest project file
 * version, so the copy holds whatever a project file can.
 * @typedef {object} RecoveryDescription
 * @property {string} changed time of the last change, ISO 8601 in UTC
 * @property {boolean} demo
 * @property {import('../../model/photo-item.js').ProjectData & Record<string, any>} data
 * @property {PartRef | null} logo
 * @property {(PartRef & { name: string, page: number })[]} plans
 * @property {(PartRef & { caption: string, date: string, marks: any[] } & Record<string, any>)[]} photos
 *   a photo's `position`, when it has one, names its plan by its index in `plans`, as a file does
 */

/** @param {readonly import('../../formats/project-file/validate.js').Member[]} table @param {string[]} own */
const latest = (table, own) => table.filter((m) => m.since <= LATEST && (m.until ?? Infinity) >= LATEST && !own.includes(m.name));
/** Top members that the copy holds as they are: all but the container's own. */
const TOP_FIELDS = latest(TOP, ['format', 'version', 'logo', 'plans', 'photos']);
/** Photo members besides the part's `type` and `size`. */
const PHOTO_FIELDS = latest(PHOTO, ['type', 'size']);
/** Plan members besides the part's `type` and `size`. */
const PLAN_FIELDS = latest(PLAN, ['type', 'size']);

/**
 * The listed members of `from`; one it lacks takes the value that means "not used".
 * @param {Record<string, any>} from
 * @param {readonly import('../../formats/project-file/validate.js').Member[]} members
 */
function pick(from, members) {
  /** @type {Record<string, any>} */
  const out = {};
  for (const m of members) out[m.name] = Object.hasOwn(from, m.name) ? from[m.name] : m.plain;
  return out;
}

/**
 * @param {ProjectSnapshot} snap
 * @param {(blob: Blob) => string} shaOf the digest the host gave for the blob's bytes
 * @param {Date} changed
 */
export function describeProject(snap, shaOf, changed) {
  const ref = (/** @type {Blob} */ blob) => ({ sha256: shaOf(blob), type: blob.type, size: blob.size });
  const top = { ...snap.header, ...snap.options };
  const plans = snap.plans ?? [];
  /** @param {any} position */
  const stored = (position) => position ? { plan: plans.indexOf(position.plan), x: position.x, y: position.y, angle: position.angle } : null;
  return {
    format: RECOVERY_FORMAT,
    version: 1,
    changed: changed.toISOString(),
    demo: snap.demo,
    ...pick(top, TOP_FIELDS),
    logo: snap.logo ? ref(snap.logo) : null,
    plans: plans.map((plan) => ({ ...ref(plan.blob), ...pick(plan, PLAN_FIELDS) })),
    photos: snap.photos.map((p) => ({ ...ref(p.blob), ...pick({ ...p, position: stored(p.position) }, PHOTO_FIELDS) })),
  };
}

const SHA = /^[0-9a-f]{64}$/;

/**
 * Reads the description's bytes; anything that would not rebuild the project exactly fails with
 * the `Notice` DAMAGED. The project's own rules are those of a project file.
 * @param {Uint8Array} bytes
 * @returns {RecoveryDescription}
 */
export function readDescription(bytes) {
  let d;
  try {
    d = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw new Notice(DAMAGED);
  }
  const ok = (/** @type {unknown} */ c) => {
    if (!c) throw new Notice(DAMAGED);
  };
  ok(typeof d === 'object' && d !== null && !Array.isArray(d));
  ok(d.format === RECOVERY_FORMAT && d.version === 1 && typeof d.demo === 'boolean');
  ok(typeof d.changed === 'string' && !Number.isNaN(Date.parse(d.changed)));
  ok(Array.isArray(d.photos));
  const isRef = (/** @type {any} */ p) => p && typeof p === 'object' && typeof p.sha256 === 'string' && SHA.test(p.sha256);
  ok(d.logo === null || isRef(d.logo));
  ok(d.photos.every(isRef));
  // A copy made before plans existed has none.
  const plans = d.plans ?? [];
  ok(Array.isArray(plans) && plans.every(isRef));
  // The same rules as a project file of the newest version, on the same members.
  const manifest = {
    format: FORMAT,
    version: LATEST,
    ...pick(d, TOP_FIELDS),
    logo: d.logo && { type: d.logo.type, size: d.logo.size },
    plans: plans.map((/** @type {any} */ p) => ({ type: p.type, size: p.size, ...pick(p, PLAN_FIELDS) })),
    photos: d.photos.map((/** @type {any} */ p) => ({ type: p.type, size: p.size, ...pick(p, PHOTO_FIELDS) })),
  };
  // No member the copy does not know, in any order; one that a copy of an earlier version
  // lacks counts as not used, as in a project file of that version.
  const TOP_MEMBERS = ['format', 'version', 'changed', 'demo', ...TOP_FIELDS.map((m) => m.name), 'logo', 'plans', 'photos'];
  const PHOTO_MEMBERS = ['sha256', 'type', 'size', ...PHOTO_FIELDS.map((m) => m.name)];
  const PLAN_MEMBERS = ['sha256', 'type', 'size', ...PLAN_FIELDS.map((m) => m.name)];
  ok(Object.keys(d).every((k) => TOP_MEMBERS.includes(k)));
  ok(d.photos.every((/** @type {any} */ p) => Object.keys(p).every((k) => PHOTO_MEMBERS.includes(k))));
  ok(plans.every((/** @type {any} */ p) => Object.keys(p).every((k) => PLAN_MEMBERS.includes(k))));
  try {
    validateProject(manifest, LATEST);
  } catch {
    throw new Notice(DAMAGED);
  }
  return {
    changed: d.changed,
    demo: d.demo,
    data: /** @type {any} */ (pick(d, TOP_FIELDS)),
    logo: d.logo && { sha256: d.logo.sha256, type: d.logo.type, size: d.logo.size },
    plans: plans.map((/** @type {any} */ p) => ({ sha256: p.sha256, type: p.type, size: p.size, ...pick(p, PLAN_FIELDS) })),
    photos: d.photos.map((/** @type {any} */ p) => ({ sha256: p.sha256, type: p.type, size: p.size, ...pick(p, PHOTO_FIELDS) })),
  };
}

/**
 * The question's text: project name, number of photos and the time of the last change in the
 * user's local time.
 * @param {RecoveryDescription} d
 */
export function recoverySummary(d) {
  const at = new Date(d.changed);
  const two = (/** @type {number} */ n) => String(n).padStart(2, '0');
  const day = `${two(at.getDate())}.${two(at.getMonth() + 1)}.${at.getFullYear()}`;
  const time = `${two(at.getHours())}:${two(at.getMinutes())}`;
  const name = d.data.project.trim() ? `„${d.data.project.trim()}“` : 'Ein Projekt ohne Namen';
  const count = d.photos.length === 1 ? '1 Foto' : `${d.photos.length} Fotos`;
  return `${name} mit ${count} wurde nicht gespeichert. Letzte Änderung am ${day} um ${time} Uhr.`;
}
