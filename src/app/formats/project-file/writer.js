// Writing a project file in the lowest version that holds the project: the manifest is built and
// checked first, then head, manifest, logo, photos and plans are streamed one part at a time.
// Pure: no DOM.
import { Notice, listedPosition, textOK, MAX_CAPTION, MiB } from '../../model/index.js';
import { validateProject, shapeFor, TOP, PHOTO, WRITTEN, LATEST } from './validate.js';
import {
  PROJECT_HEAD, PROJECT_END, HEAD_SIZE, MAX_MANIFEST, FORMAT, MANIFEST_TOO_BIG, IMAGE_GONE, INVALID, BAD_CAPTION,
} from './format.js';

/**
 * @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem
 * @typedef {import('../../model/photo-item.js').ProjectHeader} ProjectHeader
 * @typedef {import('../../model/photo-item.js').OutputOptions} OutputOptions
 * @typedef {import('../../model/photo-item.js').Plan} Plan
 * @typedef {import('../../model/photo-item.js').PlanPosition} PlanPosition
 * @typedef {{ type: string, size: number }} Part
 * @typedef {{ blob: Blob }} Image
 * @typedef {object} ProjectManifest
 * @property {string} format
 * @property {number} version
 * @property {string} project
 * @property {string} location
 * @property {string} date
 * @property {string} author
 * @property {Part | null} logo
 * @property {number} perPage
 * @property {string} quality
 * @property {boolean} [cover]
 * @property {boolean} [index]
 * @property {Array<Part & { name: string, page: number }>} [plans]
 * @property {Array<Part & { caption: string, date: string, marks: any[], name?: string, turn?: number, position?: any }>} photos
 * @typedef {object} PreparedProject
 * @property {ProjectManifest} manifest
 * @property {Uint8Array} head the 20-byte head
 * @property {Uint8Array} body the manifest as UTF-8
 * @property {Blob | null} logo
 * @property {Blob[]} photos
 * @property {Blob[]} plans in the manifest's order, after the photos in the file
 */

/**
 * The part description of image data: its media type, then its size.
 * @param {Blob} blob
 * @returns {Part}
 */
export function part(blob) {
  return { type: blob.type, size: blob.size };
}

/**
 * All bytes of image data, read now.
 * @param {Blob} blob
 */
export async function bytesOf(blob) {
  try {
    return new Uint8Array(await blob.arrayBuffer());
  } catch {
    throw new Notice(IMAGE_GONE);
  }
}

/**
 * `PROJECT_HEAD` followed by the manifest's length, unsigned 32-bit little-endian.
 * @param {number} length
 */
export function containerHead(length) {
  const head = new Uint8Array(HEAD_SIZE);
  head.set(PROJECT_HEAD, 0);
  new DataView(head.buffer).setUint32(16, length, true);
  return head;
}

/**
 * Names the photo whose entry the file would not take; the caption is what the user can change.
 * @param {number} index
 * @param {any} entry
 */
function refusedPhoto(index, entry) {
  return textOK(entry.caption, MAX_CAPTION) ? `Foto ${index + 1}: ${INVALID}` : `Foto ${index + 1}: ${BAD_CAPTION}`;
}

/**
 * The manifest in the lowest written version that holds everything `full` holds, checked; fails
 * with the latest version's message when none does.
 * @param {Record<string, any>} full
 * @returns {ProjectManifest}
 */
function chooseVersion(full) {
  for (const version of WRITTEN) {
    const top = shapeFor(full, TOP, version);
    const entries = full.photos.map((/** @type {any} */ entry) => shapeFor(entry, PHOTO, version));
    if (!top || entries.includes(null)) continue;
    const manifest = /** @type {ProjectManifest} */ ({ ...top, version, photos: entries });
    try {
      validateProject(manifest, version, refusedPhoto);
      return manifest;
    } catch (error) {
      if (version === LATEST) throw error;
    }
  }
  throw new Notice(INVALID);
}

/**
 * A photo's position as the file holds it: the plan by its index in `plans`.
 * @param {PlanPosition | null} position
 * @param {readonly Plan[]} plans
 */
function storedPosition(position, plans) {
  if (!position) return null;
  return { plan: plans.indexOf(position.plan), x: position.x, y: position.y, angle: position.angle };
}

/**
 * Builds, checks and encodes the manifest of a project. The photo and plan lists are copied, so
 * later changes to them do not reach the file being written. `positionOf` gives a photo's
 * position (the model's own; by default the photo's, when its plan is listed).
 * @param {{ header: ProjectHeader, logo: { blob: Blob } | null, options: OutputOptions, photos: readonly PhotoItem[],
 *   plans?: readonly Plan[], positionOf?: (item: PhotoItem) => PlanPosition | null }} project
 * @returns {PreparedProject}
 */
export function prepareManifest({ header, logo, options, photos, plans: planList = [], positionOf }) {
  const items = [...photos];
  const plans = [...planList];
  const where = positionOf ?? ((item) => listedPosition(item, plans));
  const full = {
    format: FORMAT,
    version: LATEST,
    project: header.project,
    location: header.location,
    date: header.date,
    author: header.author,
    logo: logo ? part(logo.blob) : null,
    perPage: options.perPage,
    quality: options.quality,
    cover: options.cover ?? false,
    index: options.index ?? false,
    plans: plans.map((plan) => ({ name: plan.name, ...part(plan.blob), page: plan.page })),
    photos: items.map((item) => ({
      ...part(item.blob),
      caption: item.caption,
      date: item.date,
      marks: item.marks,
      name: item.name ?? '',
      turn: item.turn,
      position: storedPosition(where(item), plans),
    })),
  };
  const manifest = chooseVersion(full);
  // Compact JSON: no white space, non-ASCII characters as themselves, shortest numbers.
  const body = new TextEncoder().encode(JSON.stringify(manifest));
  if (body.length > MAX_MANIFEST) throw new Notice(MANIFEST_TOO_BIG);
  return {
    manifest,
    head: containerHead(body.length),
    body,
    logo: logo ? logo.blob : null,
    photos: items.map((item) => item.blob),
    plans: (manifest.plans ?? []).length ? plans.map((plan) => plan.blob) : [],
  };
}

/**
 * Where each photo's and each plan's bytes begin in the file `writeProject` writes, and the
 * file's size.
 * @param {PreparedProject} prepared
 */
export function placesOf(prepared) {
  let at = prepared.head.length + prepared.body.length + (prepared.manifest.logo?.size ?? 0);
  const next = (/** @type {Part} */ p) => {
    const here = at;
    at += p.size;
    return here;
  };
  const photos = prepared.manifest.photos.map(next);
  const plans = (prepared.manifest.plans ?? []).map(next);
  return { photos, plans, size: at + PROJECT_END.length };
}

/**
 * Starts reading one part now; the promise yields its bytes or the `Notice` that names it, and
 * never rejects, so that a read still running when the writer stops fails nobody.
 * @param {Blob} blob
 * @param {number} size the size the manifest gives: other bytes would not read back
 * @param {string} [name] the photo the part belongs to, named in a failure
 * @returns {Promise<Uint8Array | Notice>}
 */
async function startRead(blob, size, name = '') {
  const gone = () => new Notice(name ? `${name}: ${IMAGE_GONE}` : IMAGE_GONE);
  try {
    const bytes = await bytesOf(blob);
    return bytes.length === size ? bytes : gone();
  } catch {
    return gone();
  }
}

/**
 * Gives the memory of a part back at once instead of at the next garbage collection: a large
 * project would otherwise hold a second copy of its photos while saving.
 * @param {Uint8Array} bytes
 */
function release(bytes) {
  const buffer = /** @type {ArrayBuffer & { transfer?: (length: number) => ArrayBuffer, detached?: boolean }} */ (bytes.buffer);
  try {
    if (typeof buffer.transfer === 'function' && !buffer.detached) buffer.transfer(0);
  } catch {
    // an engine that will not let go of it collects it later
  }
}

/** Neighbouring parts up to this many bytes are read at once: each read costs the engine a load. */
const READ_AT_ONCE = 32 * MiB;
/** Runs whose writes may be under way at the same time. */
const RUNS_WRITING = 2;
/** Parts the target copies itself that may be under way at the same time: they hold no bytes here. */
const COPIES_WRITING = 8;

/**
 * @typedef {{ blob: Blob, size: number, name: string, photo: number, copied: boolean }} PartToWrite
 * `photo` is the photo's index, -1 for the logo and the plans; a `copied` part's bytes are taken
 * by the target
 * @typedef {{ copies: (blob: Blob) => boolean, copy: (blob: Blob, read: () => Promise<Uint8Array>) => Promise<void> }} Copier
 * what a save target copies itself
 */

/**
 * The parts in file order, gathered into runs of neighbours read at once; a copied part is a
 * run of its own.
 * @param {PartToWrite[]} parts
 */
function readRuns(parts) {
  /** @type {PartToWrite[][]} */
  const runs = [];
  let bytes = 0;
  for (const p of parts) {
    const run = runs.at(-1);
    if (run && !run[0].copied && !p.copied && bytes + p.size <= READ_AT_ONCE) {
      run.push(p);
      bytes += p.size;
    } else {
      runs.push([p]);
      bytes = p.size;
    }
  }
  return runs;
}

/**
 * Starts reading a run of parts now: their bytes in one read, or part by part when that fails,
 * so that the part named is the one that cannot be read. Never rejects (see `startRead`).
 * `whole` is all the run's bytes in one array when they were read at once.
 * @param {PartToWrite[]} run
 * @returns {Promise<{ parts: Uint8Array[], whole: Uint8Array | null } | Notice>}
 */
async function startRunRead(run) {
  if (run[0].copied) return { parts: [], whole: null };
  if (run.length > 1) {
    try {
      const all = await bytesOf(new Blob(run.map((p) => p.blob)));
      if (all.length === run.reduce((n, p) => n + p.size, 0)) {
        let at = 0;
        return { parts: run.map((p) => all.subarray(at, (at += p.size))), whole: all };
      }
    } catch {
      // read them one by one below
    }
  }
  const parts = [];
  for (const p of run) {
    const bytes = await startRead(p.blob, p.size, p.name);
    if (bytes instanceof Notice) return bytes;
    parts.push(bytes);
  }
  return { parts, whole: null };
}

/**
 * The project writer: head, manifest, logo, photos, plans, end marker. Neighbouring parts are read at
 * once and written as one block; each run is read while the ones before it are written, and the
 * writes of up to `RUNS_WRITING` runs are under way together, so that reading, sending and writing
 * overlap. The writer holds at most that many runs' bytes and the one being read; their bytes are
 * released once written (a target that keeps a block after its write has settled must copy it,
 * as it must for any block). Parts the `copier` copies itself are not read here.
 * @param {PreparedProject} prepared
 * @param {(bytes: Uint8Array) => Promise<void> | void} write
 * @param {(step?: number, total?: number) => void} [progress]
 * @param {Copier | null} [copier]
 */
export async function writeProject(prepared, write, progress = () => {}, copier = null) {
  const { manifest } = prepared;
  const n = prepared.photos.length;
  /** @param {Blob} blob @param {number} size */
  const copied = (blob, size) => copier !== null && blob.size === size && copier.copies(blob);
  /** @type {PartToWrite[]} */
  const parts = prepared.photos.map((blob, i) => {
    const size = manifest.photos[i].size;
    return { blob, size, name: `Foto ${i + 1}`, photo: i, copied: copied(blob, size) };
  });
  if (prepared.logo) parts.unshift({ blob: prepared.logo, size: manifest.logo.size, name: '', photo: -1, copied: false });
  (manifest.plans ?? []).forEach(({ size }, i) => {
    const blob = prepared.plans[i];
    parts.push({ blob, size, name: `Plan ${i + 1}`, photo: -1, copied: copied(blob, size) });
  });
  const runs = readRuns(parts);
  /** @param {PartToWrite} p */
  const readPart = async (p) => {
    const bytes = await startRead(p.blob, p.size, p.name);
    if (bytes instanceof Notice) throw bytes;
    return bytes;
  };

  let next = runs.length ? startRunRead(runs[0]) : null;
  await write(prepared.head);
  await write(prepared.body);
  /** @type {{ done: Promise<unknown>, bytes: Uint8Array[] }[]} */
  const writing = [];
  const written = async () => {
    const oldest = /** @type {{ done: Promise<unknown>, bytes: Uint8Array[] }} */ (writing.shift());
    await oldest.done;
    oldest.bytes.forEach(release);
  };
  for (let r = 0; r < runs.length; r += 1) {
    const got = await next;
    if (got instanceof Notice) throw got;
    next = r + 1 < runs.length ? startRunRead(runs[r + 1]) : null;
    // The steps of a run just before its bytes, each in a turn of its own so that each one shows.
    for (const p of runs[r]) {
      if (p.photo < 0) continue;
      progress(p.photo, n);
      await null;
    }
    const run = runs[r];
    const copy = run[0].copied;
    const done = copy
      ? /** @type {Copier} */ (copier).copy(run[0].blob, () => readPart(run[0]))
      : Promise.all(got.whole ? [write(got.whole)] : got.parts.map((bytes) => write(bytes)));
    // Awaited below; a failure before then is not unhandled.
    done.catch(() => {});
    writing.push({ done, bytes: got.parts });
    while (writing.length >= (copy ? COPIES_WRITING : RUNS_WRITING)) await written();
  }
  while (writing.length) await written();
  // A copy, so that no target can change the constant.
  await write(PROJECT_END.slice());
  progress();
}
