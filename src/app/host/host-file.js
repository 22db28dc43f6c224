// A file the host announced, read through the host in bounded pieces as if it were a chosen
// file: `size`, `slice(start, stop).arrayBuffer()`, `arrayBuffer()` and `text()`, as the
// project reader uses them. The page never learns the file's path.
import { Notice, hostNotice } from '../model/index.js';
import { hostBridge, COMMANDS } from './port.js';

/** The most the host answers per read (its own limit). */
export const PIECE = 16 * 1024 * 1024;
export const FILE_NOT_READABLE = 'Datei nicht lesbar.';

/**
 * One host command; its refusal becomes a `hostNotice`.
 * @param {string} command
 * @param {object} args
 */
async function ask(command, args) {
  try {
    return await /** @type {import('./port.js').HostBridge} */ (hostBridge()).invoke(command, args);
  } catch (error) {
    throw hostNotice(error, FILE_NOT_READABLE);
  }
}

/**
 * Bytes `start` to `stop` of the announced file, fewer at its end; piece by piece, each copied
 * into one buffer of the range's length.
 * @param {number} batch
 * @param {number} index
 * @param {number} start
 * @param {number} stop
 */
async function readRange(batch, index, start, stop) {
  const wanted = Math.max(0, stop - start);
  const bytes = new Uint8Array(wanted);
  let used = 0;
  while (used < wanted) {
    const length = Math.min(PIECE, wanted - used);
    const piece = await ask(COMMANDS.dropRead, { batch, index, what: 'piece', offset: start + used, length });
    if (!(piece instanceof Uint8Array)) throw new Notice(FILE_NOT_READABLE);
    bytes.set(piece, used);
    used += piece.length;
    if (piece.length < length) break;  // the file's end
  }
  return used === wanted ? bytes : bytes.slice(0, used);
}

/**
 * The announced file at `index` of `batch`, with its size as the host sees it now.
 * @param {number} batch
 * @param {number} index
 * @param {string} name
 * @returns {Promise<Blob>} a stand-in with the parts of a Blob the readers use
 */
export async function hostFile(batch, index, name) {
  const size = await ask(COMMANDS.dropRead, { batch, index, what: 'size' });
  if (!Number.isSafeInteger(size) || size < 0) throw new Notice(FILE_NOT_READABLE);
  /** @param {number} [start] @param {number} [stop] */
  const clamp = (start = 0, stop = size) => [Math.min(Math.max(start, 0), size), Math.min(Math.max(stop, 0), size)];
  const file = {
    name,
    size,
    type: '',
    /** @param {number} [start] @param {number} [stop] */
    slice(start, stop) {
      const [from, to] = clamp(start, stop);
      return {
        size: Math.max(0, to - from),
        arrayBuffer: async () => (await readRange(batch, index, from, to)).buffer,
      };
    },
    arrayBuffer: async () => (await readRange(batch, index, 0, size)).buffer,
    text: async () => new TextDecoder().decode(await readRange(batch, index, 0, size)),
  };
  return /** @type {Blob} */ (/** @type {unknown} */ (file));
}

/**
 * The first bytes of an announced file, or none when it cannot be read.
 * @param {number} batch
 * @param {number} index
 * @param {number} length
 */
export async function headOf(batch, index, length) {
  try {
    return await readRange(batch, index, 0, length);
  } catch {
    return new Uint8Array(0);
  }
}
