// The target without the host: the bytes are gathered and offered as a download. A photo's own
// Blob becomes part of the download as it is: copying it would hold its bytes twice, and the
// browser keeps only so much data in memory (Chromium 2 GiB on a 64-bit desktop).
import { held, sizedMemory } from '../../media/index.js';
import { CHUNK } from './chunk.js';
import { asBytes } from './save-target.js';

export const DOWNLOAD_STARTED = 'Download gestartet.';
export const NOT_HELD = 'Datei nicht gespeichert. Der Browser kann sie nicht im Speicher halten.';
const RELEASE_AFTER = 60_000;
const MAX_SUFFIX = 72;

/**
 * @typedef {import('./save-target.js').SaveKind} SaveKind
 * @typedef {import('./save-target.js').SaveTarget} SaveTarget
 */

/** Text blocks belong to the user, not to a project: their file is named for them alone. */
export const TEXT_BLOCKS_NAME = 'Textbausteine.txt';

/** @type {Record<SaveKind, string>} */
const MEDIA_TYPES = {
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  merkalobilder: 'application/octet-stream',
  txt: 'text/plain;charset=utf-8',
};

/**
 * `base` ("MerkaloBilder") + ("-" + the project text made safe for a file name) + "." + extension.
 * @param {string} extension
 * @param {string} project
 * @param {string} [base]
 */
export function downloadName(extension, project, base = 'MerkaloBilder') {
  const suffix = project.trim().replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').slice(0, MAX_SUFFIX);
  return base + (suffix ? '-' + suffix : '') + '.' + extension;
}

/**
 * Offers `blob` as a download named `name`, once the browser can read all of it.
 * @param {Blob} blob
 * @param {string} name
 */
export async function offerDownload(blob, name) {
  // Beyond the browser's memory the Blob exists but cannot be read, and its download
  // would be cancelled after "Download gestartet." had been shown.
  await held(blob, NOT_HELD);
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER);
}

/**
 * The name a save of `kind` proposes now, from the project's "Projekt / Objekt".
 * @param {SaveKind} kind
 */
export function proposedName(kind) {
  if (kind === 'txt') return TEXT_BLOCKS_NAME;
  // No page around the save (a worker, a test of the targets): the project's name is unknown.
  const field = /** @type {HTMLInputElement | null | undefined} */ (globalThis.document?.getElementById('project'));
  return downloadName(kind, field?.value ?? '');
}

/**
 * @param {SaveKind} kind
 * @returns {Promise<SaveTarget>}
 */
export async function openDownloadTarget(kind) {
  await sizedMemory();
  /** @type {Blob[]} */
  let parts = [];
  /** @type {Uint8Array<ArrayBuffer>[]} */
  let pending = [];
  let size = 0;

  // A Blob per 16 MiB lets the browser keep the data where it likes.
  function bundle() {
    if (pending.length) parts.push(new Blob(pending));
    pending = [];
    size = 0;
  }

  return {
    async write(block) {
      // A copy: the producer may reuse its array once the write has returned.
      const bytes = asBytes(block).slice();
      pending.push(bytes);
      size += bytes.length;
      if (size >= CHUNK) bundle();
    },
    // Photos taken in are held in memory (never a user's File, whose bytes may change on disk).
    copies: (blob) => !(typeof File !== 'undefined' && blob instanceof File),
    async copy(blob) {
      bundle();
      parts.push(blob);
    },
    async close() {
      bundle();
      const blob = new Blob(parts, { type: MEDIA_TYPES[kind] });
      parts = [];
      await offerDownload(blob, proposedName(kind));
      return DOWNLOAD_STARTED;
    },
    async abort() {
      parts = [];
      pending = [];
      size = 0;
    },
  };
}
