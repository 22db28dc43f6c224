// Saving: `openTarget` picks the host's save session or a download; `writeTo` runs a producer
// into it and yields the status text to show.
import { hostBridge } from '../port.js';
import { openNativeTarget } from './native-target.js';
import { openDownloadTarget, proposedName } from './download-target.js';

export { CHUNK } from './chunk.js';
export { SAVED } from './native-target.js';
export { offerDownload, downloadName } from './download-target.js';

export const CANCELLED = 'Speichern abgebrochen.';

/**
 * @typedef {import('./save-target.js').SaveKind} SaveKind
 * @typedef {import('./save-target.js').SaveTarget} SaveTarget
 * @typedef {import('./save-target.js').Bytes} Bytes
 */

/**
 * Where a save goes: `ask` always asks; `current` is the project's own file, which the host
 * writes without asking while it may (a download in the plain browser either way).
 * @typedef {'ask' | 'current'} SavePlace
 */

/**
 * A target for one save; null when the user cancelled the host's save dialog.
 * @param {SaveKind} kind
 * @param {SavePlace} [place]
 * @returns {Promise<SaveTarget | null>}
 */
export async function openTarget(kind, place = 'ask') {
  const host = hostBridge();
  return host ? openNativeTarget(host, kind, proposedName(kind), place === 'current') : openDownloadTarget(kind);
}

/** @typedef {import('../../formats/project-file/writer.js').Copier} Copier what a target copies itself */

/**
 * @param {SaveKind} kind
 * @param {(write: (bytes: Bytes) => Promise<void>, copier: Copier | null) => Promise<unknown>} produce
 * @param {SavePlace} [place]
 * @returns {Promise<string>} the status text
 */
export async function writeTo(kind, produce, place = 'ask') {
  const target = await openTarget(kind, place);
  if (!target) return CANCELLED;
  const { copies, copy } = target;
  const copier = copies && copy ? { copies, copy } : null;
  try {
    await produce((bytes) => target.write(bytes), copier);
  } catch (error) {
    await target.abort();
    throw error;
  }
  // A failed close needs no abort: the host has already dropped its session.
  return target.close();
}
