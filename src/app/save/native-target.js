// The target inside the host: blocks of up to `CHUNK` bytes streamed to the host's save session;
// small blocks are gathered in one buffer, large ones sent without a copy.
import { Notice, hostNotice } from '../shell/notice.js';
import { CHUNK } from './chunk.js';
import { asBytes } from './save-target.js';

export const SAVED = 'Datei gespeichert.';
export const HOST_REFUSED = 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.';
// Blocks from this size on are sent as they are: copying them would cost more than a call.
const DIRECT = 1024 * 1024;

/**
 * @typedef {import('./save-target.js').SaveKind} SaveKind
 * @typedef {import('./save-target.js').SaveTarget} SaveTarget
 * @typedef {{ invoke(command: string, args: object | Uint8Array | ArrayBuffer): Promise<any> }} Host
 */

/**
 * Sends one command and waits for it; a refusal becomes a `hostNotice`.
 * @param {Host} host
 * @param {string} command
 * @param {object | Uint8Array} args
 */
async function send(host, command, args) {
  try {
    return await host.invoke(command, args);
  } catch (error) {
    throw hostNotice(error, HOST_REFUSED);
  }
}

/**
 * Opens a save session in the host (the host shows its save dialog). Yields null when the user
 * cancelled the dialog.
 * @param {Host} host
 * @param {SaveKind} kind
 * @returns {Promise<SaveTarget | null>}
 */
export async function openNativeTarget(host, kind) {
  const opened = await send(host, 'save_begin', { kind });
  if (opened === false) return null;
  if (opened !== true) throw new Notice(HOST_REFUSED);

  const buffer = new Uint8Array(CHUNK);
  let used = 0;

  async function flush() {
    if (used === 0) return;
    await send(host, 'save_chunk', buffer.subarray(0, used));
    used = 0;
  }

  return {
    async write(block) {
      const bytes = asBytes(block);
      const n = bytes.length;
      if (n < DIRECT && used + n <= CHUNK) {
        buffer.set(bytes, used);
        used += n;
        return;
      }
      await flush();
      if (n < DIRECT) {
        buffer.set(bytes, 0);
        used = n;
        return;
      }
      // Large blocks (a photo) go out as they are, in slices, never copied into the buffer.
      for (let at = 0; at < n; at += CHUNK) {
        await send(host, 'save_chunk', bytes.subarray(at, Math.min(at + CHUNK, n)));
      }
    },
    async close() {
      await flush();
      await send(host, 'save_finish', {});
      return SAVED;
    },
    async abort() {
      try {
        await host.invoke('save_abort', {});
      } catch {
        // the session is gone either way
      }
    },
  };
}
