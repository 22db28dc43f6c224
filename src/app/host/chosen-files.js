// Files chosen in the host's Open dialog (photos, a project), dropped or handed to the program:
// the host keeps each file with what it was when chosen, so that saving can have the host copy a
// photo's bytes from its file instead of sending them through the page. The link is made only
// where the host's choice is exactly the picker's files, or the one file just relayed.
import { linkTo } from '../media/index.js';
import { hostBridge, COMMANDS } from './port.js';

export { keptFrom, sourceOf } from '../media/index.js';

/** @typedef {import('../media/file-links.js').ChosenSource} ChosenSource */

/**
 * The host's newest choice not asked for yet: its number and each file's name and size.
 * @returns {Promise<[number, any[]] | null>}
 */
async function newestChoice() {
  const host = hostBridge();
  if (!host) return null;
  let newest;
  try {
    newest = await host.invoke(COMMANDS.chosenFiles, {});
  } catch {
    return null;
  }
  return Array.isArray(newest) && newest.length === 2 && Array.isArray(newest[1]) ? /** @type {[number, any[]]} */ (newest) : null;
}

/**
 * After a project was saved: the host keeps the saved file as its newest choice, and each
 * photo's bytes lie in it at its place, so the photos are linked to it. The file they were
 * linked to before may be the one the save has just replaced.
 * @param {Blob[]} photos
 * @param {number[]} places where each photo's bytes begin in the file
 * @param {number} size the file's size
 */
export async function linkSaved(photos, places, size) {
  const newest = await newestChoice();
  if (!newest) return;
  const [choice, listed] = newest;
  if (listed.length !== 1 || !Array.isArray(listed[0]) || listed[0][1] !== size) return;
  photos.forEach((blob, i) => linkTo(blob, { choice, index: 0, offset: places[i] }));
}

/**
 * Links the picker's files to the host's newest choice; the files themselves are given back.
 * Without the host, or when the choice is not these files, nothing is linked.
 * @template {File} T
 * @param {T[]} files
 * @returns {Promise<T[]>}
 */
export async function linkChosen(files) {
  const newest = await newestChoice();
  if (!newest) return files;
  const [choice, listed] = newest;
  const same = listed.length === files.length && files.every((file, i) =>
    Array.isArray(listed[i]) && listed[i][0] === file.name && listed[i][1] === file.size);
  if (same) files.forEach((file, index) => linkTo(file, { choice, index, offset: 0 }));
  return files;
}

/**
 * Bytes the host relays from a dropped or handed file (`relay`), linked to that file: the host
 * keeps a file it read whole and unchanged as a choice of its own. Choices made before are
 * taken first, so that only one made by this very read can be linked.
 * @param {string} name the file's name as the host announced it
 * @param {() => Promise<Blob>} relay
 * @returns {Promise<Blob>}
 */
export async function linkRelayed(name, relay) {
  await newestChoice();
  const bytes = await relay();
  const newest = await newestChoice();
  if (newest) {
    const [choice, listed] = newest;
    if (listed.length === 1 && Array.isArray(listed[0]) && listed[0][0] === name && listed[0][1] === bytes.size) {
      linkTo(bytes, { choice, index: 0, offset: 0 });
    }
  }
  return bytes;
}
