// Files that come in, as one source for intake and "Öffnen": a file the page was given (chosen
// in a picker, dropped on the page) or one the host announced (dropped on the window, handed
// over by the desktop), which the page reads through the host without learning its path.
import { hostFile, headOf } from './host-file.js';
import { fetchEntry } from './relayed-file.js';
import { linkChosen } from './chosen-files.js';
import { noteChosenOpened, noteAnnouncedOpened } from './recent-files.js';

/**
 * @typedef {object} Incoming
 * @property {string} name the file's name
 * @property {() => Promise<Blob>} project its bytes to open as a project; read in bounded pieces
 *   where the host holds them
 * @property {() => Promise<Blob>} photo its bytes to take in as a photo, linked to its file where
 *   the host can copy them when saving
 * @property {(length: number) => Promise<Uint8Array>} head its first bytes; none when it cannot be read
 * @property {() => Promise<void>} opened notes it in the desktop's recent files once it has opened
 *   as a project
 */

/**
 * The file at `index` of the host's announced `batch`.
 * @param {number} batch
 * @param {number} index
 * @param {string} name
 * @returns {Incoming}
 */
export function announcedFile(batch, index, name) {
  return {
    name,
    project: () => hostFile(batch, index, name),
    photo: () => fetchEntry(batch, { name, index }),
    head: (length) => headOf(batch, index, length),
    opened: () => noteAnnouncedOpened(batch, index),
  };
}

/**
 * A file the page holds itself. One chosen in the host's chooser is noted in the recent files
 * once it has opened; one dropped on the page is not.
 * @param {File} file
 * @param {{ chosen: boolean }} how
 * @returns {Incoming}
 */
export function givenFile(file, { chosen }) {
  return {
    name: file.name,
    project: async () => file,
    photo: async () => file,
    head: async (length) => {
      try {
        return new Uint8Array(await file.slice(0, length).arrayBuffer());
      } catch {
        return new Uint8Array(0);
      }
    },
    opened: chosen ? noteChosenOpened : async () => {},
  };
}

/**
 * The files of a picker, linked to the host's newest choice where it is exactly these files.
 * @param {File[]} files
 * @returns {Promise<Incoming[]>}
 */
export async function chosenFiles(files) {
  return (await linkChosen(files)).map((file) => givenFile(file, { chosen: true }));
}
