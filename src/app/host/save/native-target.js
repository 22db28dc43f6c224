// The target inside the host: blocks of up to `CHUNK` bytes streamed to the host's save session;
// small blocks are gathered in one buffer, large ones sent without a copy. Each block is sent
// with its place in the file, so that several can be on their way at once. Bytes of a file the
// user chose in the host's Open dialog are copied by the host from that file.
import { Notice, hostNotice } from '../../model/index.js';
import { COMMANDS } from '../port.js';
import { sourceOf } from '../chosen-files.js';
import { CHUNK } from './chunk.js';
import { asBytes } from './save-target.js';

export const SAVED = 'Datei gespeichert.';
export const HOST_REFUSED = 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.';
// Blocks from this size on are sent as they are: copying them would cost more than a call.
const DIRECT = 1024 * 1024;
// Blocks on their way to the host at once: each call waits on several processes in turn, and
// these waits overlap. The host takes more than this before it refuses.
export const IN_FLIGHT = 4;

/**
 * @typedef {import('./save-target.js').SaveKind} SaveKind
 * @typedef {import('./save-target.js').SaveTarget} SaveTarget
 * @typedef {{ invoke(command: string, args: object | Uint8Array | ArrayBuffer, at?: number): Promise<any> }} Host
 */

/**
 * Sends one command and waits for it; a refusal becomes a `hostNotice`.
 * @param {Host} host
 * @param {string} command
 * @param {object | Uint8Array} args
 * @param {number} [at]
 */
async function send(host, command, args, at) {
  try {
    return await (at === undefined ? host.invoke(command, args) : host.invoke(command, args, at));
  } catch (error) {
    throw hostNotice(error, HOST_REFUSED);
  }
}

const ignore = () => {};

/**
 * Opens a save session in the host: the host shows its save dialog, proposing `name`, or with
 * `inPlace` writes to the project's own file while it may. Yields null when the user
 * cancelled the dialog. Writes may overlap: their blocks take their places in the order of the
 * calls, and each write's promise settles once the host has its bytes in the file.
 * @param {Host} host
 * @param {SaveKind} kind
 * @param {string} name
 * @param {boolean} [inPlace]
 * @returns {Promise<SaveTarget | null>}
 */
export async function openNativeTarget(host, kind, name, inPlace = false) {
  const opened = await send(host, COMMANDS.saveBegin, inPlace ? { kind, name, place: 'current' } : { kind, name });
  if (opened === false) return null;
  if (opened !== true) throw new Notice(HOST_REFUSED);

  const buffer = new Uint8Array(CHUNK);
  let used = 0;
  let offset = 0;
  /** The buffer may be filled again once the host has answered for its last contents. */
  let bufferFree = Promise.resolve();
  /** @type {Set<Promise<void>>} answers still outstanding, settled without failing */
  const flying = new Set();
  /** @type {unknown} the first refusal: nothing more is sent after it */
  let failure = null;
  /** Writes are placed one after the other, in the order of the calls. */
  let lane = Promise.resolve();

  /**
   * Gives the next `size` bytes of the file to `call` once fewer than IN_FLIGHT are outstanding.
   * Wrapped, so that awaiting the launch does not wait for the answer.
   * @param {number} size
   * @param {(at: number) => Promise<unknown>} call
   */
  async function launch(size, call) {
    while (flying.size >= IN_FLIGHT) await Promise.race(flying);
    if (failure) throw failure;
    const at = offset;
    offset += size;
    const answer = call(at);
    /** @type {Promise<void>} */
    const settled = answer.then(ignore, (error) => {
      failure ??= error;
    }).finally(() => flying.delete(settled));
    flying.add(settled);
    return { answer };
  }

  async function flush() {
    if (used === 0) return;
    const view = buffer.subarray(0, used);
    used = 0;
    const { answer } = await launchBytes(view);
    bufferFree = answer.then(ignore, ignore);
  }

  /**
   * @param {Uint8Array} bytes
   * @returns {Promise<{ done: Promise<unknown> }>}
   */
  async function place(bytes) {
    const n = bytes.length;
    if (n < DIRECT && used + n <= CHUNK) {
      if (used === 0) await bufferFree;
      buffer.set(bytes, used);
      used += n;
      return { done: Promise.resolve() };
    }
    await flush();
    if (n < DIRECT) {
      await bufferFree;
      buffer.set(bytes, 0);
      used = n;
      return { done: Promise.resolve() };
    }
    // Large blocks (a photo) go out as they are, in slices, never copied into the buffer.
    const answers = [];
    for (let at = 0; at < n; at += CHUNK) answers.push((await launchBytes(bytes.subarray(at, Math.min(at + CHUNK, n)))).answer);
    return { done: Promise.all(answers) };
  }

  /** @param {Uint8Array} view */
  function launchBytes(view) {
    return launch(view.length, (at) => send(host, COMMANDS.saveChunk, view, at));
  }

  /**
   * The host copies a chosen file's bytes to `at`. When the file is no longer as it was chosen,
   * nothing is written there and the page's own bytes take the place; when those cannot be read
   * either, the host's session is ended, so that the blocks waiting behind this place are answered.
   * @param {import('../chosen-files.js').ChosenSource} source
   * @param {number} size
   * @param {number} at
   * @param {() => Promise<Uint8Array>} read
   */
  async function copyTo(source, size, at, read) {
    const copied = await send(host, COMMANDS.saveCopy, { ...source, length: size, at });
    if (copied === true) return;
    try {
      if (copied !== false) throw new Notice(HOST_REFUSED);
      const bytes = await read();
      if (bytes.length !== size) throw new Notice(HOST_REFUSED);
      for (let k = 0; k < size; k += CHUNK) await send(host, COMMANDS.saveChunk, bytes.subarray(k, Math.min(k + CHUNK, size)), at + k);
    } catch (error) {
      failure ??= error;
      await host.invoke(COMMANDS.saveAbort, {}).catch(ignore);
      throw error;
    }
  }

  /**
   * @param {Blob} blob
   * @param {() => Promise<Uint8Array>} read
   * @returns {Promise<{ done: Promise<unknown> }>}
   */
  async function placeCopy(blob, read) {
    await flush();
    const source = /** @type {import('../chosen-files.js').ChosenSource} */ (sourceOf(blob));
    const { answer } = await launch(blob.size, (at) => copyTo(source, blob.size, at, read));
    return { done: answer };
  }

  /** Every block sent so far answered; the first refusal, if any, is thrown. */
  async function settle() {
    await lane;
    while (flying.size) await Promise.race(flying);
  }

  return {
    async write(block) {
      const placed = lane.then(() => place(asBytes(block)));
      lane = placed.then(ignore, ignore);
      await (await placed).done;
    },
    copies: (blob) => sourceOf(blob) !== null && blob.size > 0,
    async copy(blob, read) {
      const placed = lane.then(() => placeCopy(blob, read));
      lane = placed.then(ignore, ignore);
      await (await placed).done;
    },
    async close() {
      await lane;
      await flush();
      await settle();
      if (failure) throw failure;
      await send(host, COMMANDS.saveFinish, {});
      return SAVED;
    },
    async abort() {
      // No block may reach the host after it has let go of this session.
      await settle();
      try {
        await host.invoke(COMMANDS.saveAbort, {});
      } catch {
        // the session is gone either way
      }
    },
  };
}
