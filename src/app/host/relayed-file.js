// The bytes of a file the host relayed (a native drop, or a file handed to the program): fetched
// by its batch and position, one at a time.
import { Notice, hostNotice } from '../model/index.js';
import { hostBridge, COMMANDS } from './port.js';
import { NOT_READABLE } from '../media/index.js';
import { linkRelayed } from './chosen-files.js';

/** @typedef {{ name: string, index: number }} DropEntry */

/**
 * The provisional label of a relayed file, from its name; intake decides by the content.
 * @param {string} name
 */
export function dropType(name) {
  const dot = name.lastIndexOf('.');
  const extension = (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
  if (extension === 'png') return 'image/png';
  if (extension === 'webp') return 'image/webp';
  return 'image/jpeg';
}

/**
 * Fetches one relayed file, linked to its file where the host can copy it when saving; a failure
 * becomes the file's reason in the summary.
 * @param {number} batch
 * @param {DropEntry} entry
 * @returns {Promise<Blob>}
 */
export function fetchEntry(batch, entry) {
  return linkRelayed(entry.name, async () => {
    let bytes;
    try {
      bytes = await /** @type {import('./port.js').HostBridge} */ (hostBridge()).invoke(COMMANDS.dropRead, { batch, index: entry.index });
    } catch (error) {
      throw hostNotice(error, NOT_READABLE);
    }
    if (!(bytes instanceof Uint8Array)) throw new Notice(NOT_READABLE);
    return new Blob([/** @type {BlobPart} */ (bytes)], { type: dropType(entry.name) });
  });
}

