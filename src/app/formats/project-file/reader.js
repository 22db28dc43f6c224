// Reading a project file, versions 2 to 4 (the container) or version 1 (one JSON text). The chosen file
// is read in byte ranges; every part is copied into memory, so the project never refers back to
// the file. Pure: no DOM.
import { unpack, keptFrom, held, sizedMemory } from '../../media/index.js';
import { MAX_PICTURE, MAX_RAW, Notice } from '../../model/index.js';
import { validateProject, WRITTEN } from './validate.js';
import {
  PROJECT_HEAD, PROJECT_END, HEAD_SIZE, MAX_MANIFEST, MAX_JSON, startsWith,
  INVALID, MANIFEST_DAMAGED, INCOMPLETE, GONE, JSON_TOO_BIG, NOT_READABLE,
} from './format.js';

/**
 * What a reader yields: the checked description, the logo (version 2: image data; version 1:
 * its data URL text), a way to get photo i's image data, to be called once per photo in order,
 * and the same for plan i (version 4; a file of an earlier version has none).
 * @typedef {object} ProjectSource
 * @property {number} version
 * @property {any} data
 * @property {Blob | string | null} logo
 * @property {(i: number) => Promise<Blob>} photo
 * @property {(i: number) => Promise<Blob>} plan
 * @property {() => Promise<boolean>} intact whether the file still ends as it did when it was
 *   opened; a file cut short while it is read can give its missing bytes as zeros. Fails with
 *   the reader's `Notice` where the file's reader gives one.
 */

/**
 * Bytes `start` to `stop` of the file (fewer at its end).
 * @param {Blob} file
 * @param {number} start
 * @param {number} stop
 */
async function range(file, start, stop) {
  return new Uint8Array(await file.slice(start, stop).arrayBuffer());
}

/**
 * A failed read as the user is told it: a `Notice` (the host's reason for a file it reads, such
 * as one that changed while it opens) as it is, the engine's own failure as `fallback`.
 * @param {unknown} error
 * @param {string} fallback
 */
function readFailure(error, fallback) {
  return error instanceof Notice ? error : new Notice(fallback);
}

/**
 * One binary part, copied into memory and typed as the manifest says.
 * @param {Blob} file
 * @param {number} at
 * @param {number} size
 * @param {string} type
 */
async function readPart(file, at, size, type) {
  let bytes;
  try {
    bytes = await range(file, at, at + size);
  } catch (error) {
    throw readFailure(error, GONE);
  }
  if (bytes.length !== size) throw new Notice(GONE);
  // Beyond the engine's memory the part would exist unreadable and then pass for a damaged photo.
  const part = await held(new Blob([bytes], { type }));
  keptFrom(file, part, at);
  return part;
}

/**
 * Versions 2 to 4, one container: the manifest's `version` says which rules apply. Manifest,
 * sizes and end marker are checked before any part is read.
 * @param {Blob} file
 * @param {Uint8Array} head the first 20 bytes
 * @returns {Promise<ProjectSource>}
 */
export async function readContainer(file, head) {
  const size = file.size;
  const length = new DataView(head.buffer, head.byteOffset, HEAD_SIZE).getUint32(16, true);
  if (!(length > 1 && length <= MAX_MANIFEST && HEAD_SIZE + length + PROJECT_END.length <= size)) {
    throw new Notice(INVALID);
  }

  let data;
  try {
    const bytes = await range(file, HEAD_SIZE, HEAD_SIZE + length);
    if (bytes.length !== length) throw new Error('short');
    // Strict UTF-8; a leading byte order mark is dropped by the decoder.
    data = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch (error) {
    throw readFailure(error, MANIFEST_DAMAGED);
  }
  const version = WRITTEN.includes(data?.version) ? data.version : WRITTEN[0];
  validateProject(data, version);

  let at = HEAD_SIZE + length + (data.logo ? data.logo.size : 0);
  /** @param {{ size: number }} entry */
  const next = (entry) => {
    const here = at;
    at += entry.size;
    return here;
  };
  const offsets = data.photos.map(next);
  const plans = data.plans ?? [];
  const planOffsets = plans.map(next);
  if (at + PROJECT_END.length !== size) throw new Notice(INCOMPLETE);
  const endMarker = () => range(file, size - PROJECT_END.length, size);
  let tail;
  try {
    tail = await endMarker();
  } catch (error) {
    throw readFailure(error, GONE);
  }
  if (!startsWith(tail, PROJECT_END)) throw new Notice(INCOMPLETE);
  const intact = async () => {
    try {
      const end = await endMarker();
      return end.length === PROJECT_END.length && startsWith(end, PROJECT_END);
    } catch (error) {
      if (error instanceof Notice) throw error;
      return false;
    }
  };

  const logo = data.logo ? await readPart(file, HEAD_SIZE + length, data.logo.size, data.logo.type) : null;
  return {
    version,
    data,
    logo,
    photo: (i) => readPart(file, offsets[i], data.photos[i].size, data.photos[i].type),
    plan: (i) => readPart(file, planOffsets[i], plans[i].size, plans[i].type),
    intact,
  };
}

/**
 * Version 1: the whole file is one JSON text with the images as data URLs.
 * @param {Blob} file
 * @returns {Promise<ProjectSource>}
 */
export async function readJSON(file) {
  if (file.size > MAX_JSON) throw new Notice(JSON_TOO_BIG);
  let data;
  try {
    data = JSON.parse(await file.text());
  } catch (error) {
    throw readFailure(error, NOT_READABLE);
  }
  validateProject(data, 1);

  // The decoded sizes are only known once each photo is unpacked; each counts once.
  const counted = new Set();
  let sum = 0;
  return {
    version: 1,
    data,
    logo: data.logo,
    photo: async (i) => {
      const image = await unpack(data.photos[i].src, MAX_PICTURE);
      if (!counted.has(i)) {
        counted.add(i);
        sum += image.size;
      }
      if (sum > MAX_RAW) throw new Notice(INVALID);
      return image;
    },
    plan: async () => {
      throw new Notice(INVALID);
    },
    // Read whole at once: nothing of it is read later.
    intact: async () => true,
  };
}

/**
 * Chooses the reader by the first 20 bytes: the container's head, else version 1.
 * @param {Blob} file
 * @returns {Promise<ProjectSource>}
 */
export async function openProjectFile(file) {
  await sizedMemory();
  let head;
  try {
    head = await range(file, 0, HEAD_SIZE);
  } catch (error) {
    throw readFailure(error, GONE);
  }
  if (head.length === HEAD_SIZE && startsWith(head, PROJECT_HEAD)) return readContainer(file, head);
  return readJSON(file);
}
