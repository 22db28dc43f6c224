// The target without the host: the bytes are gathered and offered as a download.
import { CHUNK } from './chunk.js';
import { asBytes } from './save-target.js';

export const DOWNLOAD_STARTED = 'Download gestartet.';
const RELEASE_AFTER = 60_000;
const MAX_SUFFIX = 72;

/**
 * @typedef {import('./save-target.js').SaveKind} SaveKind
 * @typedef {import('./save-target.js').SaveTarget} SaveTarget
 */

/**
 * "MerkaloBilder" + ("-" + the project text made safe for a file name) + "." + kind.
 * @param {SaveKind} kind
 * @param {string} project
 */
export function downloadName(kind, project) {
  const suffix = project.trim().replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').slice(0, MAX_SUFFIX);
  return 'MerkaloBilder' + (suffix ? '-' + suffix : '') + '.' + kind;
}

/**
 * @param {SaveKind} kind
 * @returns {SaveTarget}
 */
export function openDownloadTarget(kind) {
  /** @type {Blob[]} */
  let parts = [];
  /** @type {Uint8Array<ArrayBuffer>[]} */
  let pending = [];
  let size = 0;

  return {
    async write(block) {
      // A copy: the producer may reuse its array once the write has returned.
      const bytes = asBytes(block).slice();
      pending.push(bytes);
      size += bytes.length;
      if (size >= CHUNK) {
        // A Blob per 16 MiB lets the browser keep the data where it likes.
        parts.push(new Blob(pending));
        pending = [];
        size = 0;
      }
    },
    async close() {
      const blob = new Blob([...parts, ...pending], {
        type: kind === 'pdf' ? 'application/pdf' : 'application/octet-stream',
      });
      parts = [];
      pending = [];
      size = 0;
      const field = /** @type {HTMLInputElement | null} */ (document.getElementById('project'));
      const url = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = downloadName(kind, field?.value ?? '');
      link.hidden = true;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER);
      return DOWNLOAD_STARTED;
    },
    async abort() {
      parts = [];
      pending = [];
      size = 0;
    },
  };
}
