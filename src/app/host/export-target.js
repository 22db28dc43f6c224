// The original photos into a folder the user chooses in the host's folder dialog: the host
// copies a photo itself from the file it was chosen from where it still can, the page sends the
// others in blocks; the host writes every file new and whole, checks each against its
// fingerprint and ends with SHA256SUMS.
import { Notice, hostNotice } from '../model/index.js';
import { COMMANDS } from './port.js';
import { sourceOf } from './chosen-files.js';
import { CHUNK } from './save/index.js';

export const NOT_EXPORTED = 'Originalfotos nicht exportiert. Bitte prüfen Sie den Zielordner.';

/** @typedef {{ invoke(command: string, args: object | Uint8Array, at?: number): Promise<any> }} Host */

/**
 * @param {Host} host
 * @param {string} command
 * @param {object | Uint8Array} args
 */
async function send(host, command, args) {
  try {
    return await host.invoke(command, args);
  } catch (error) {
    throw hostNotice(error, NOT_EXPORTED);
  }
}

/**
 * One photo, copied by the host where it can, else sent through the page.
 * @param {Host} host
 * @param {{ name: string, blob: Blob, fingerprint: string }} photo
 */
async function exportPhoto(host, { name, blob, fingerprint }) {
  const asked = { name, size: blob.size, fingerprint };
  const source = sourceOf(blob);
  if (source && (await send(host, COMMANDS.exportPhoto, { ...asked, ...source })) !== false) return;
  if ((await send(host, COMMANDS.exportPhoto, asked)) !== false) throw new Notice(NOT_EXPORTED);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  for (let at = 0; at < bytes.length; at += CHUNK) {
    await send(host, COMMANDS.exportBlock, bytes.subarray(at, Math.min(at + CHUNK, bytes.length)));
  }
  await send(host, COMMANDS.exportPhotoEnd, {});
}

/**
 * @param {Host} host
 * @param {{ name: string, blob: Blob, fingerprint: string }[]} photos
 * @param {(done: number, all: number) => void} onProgress
 * @returns {Promise<{ photos: number, sums: string } | null>} null when the dialog was cancelled
 */
export async function exportToFolder(host, photos, onProgress) {
  const opened = await send(host, COMMANDS.exportBegin, {});
  if (opened === false) return null;
  if (opened !== true) throw new Notice(NOT_EXPORTED);
  try {
    for (const [i, photo] of photos.entries()) {
      onProgress(i, photos.length);
      await exportPhoto(host, photo);
    }
    onProgress(photos.length, photos.length);
    const done = await send(host, COMMANDS.exportFinish, {});
    if (!done || typeof done.photos !== 'number' || typeof done.sums !== 'string') throw new Notice(NOT_EXPORTED);
    return done;
  } catch (error) {
    await host.invoke(COMMANDS.exportAbort, {}).catch(() => {});
    throw error;
  }
}
