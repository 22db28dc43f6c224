// The host's side of the recovery copy, through the command bridge. The page names no path:
// the host keeps the copy in the application's data folder and names each photo by its digest.
// Pure: no DOM.
import { hostBridge, COMMANDS } from './port.js';

/** Largest piece of a photo per call, either way. */
export const PIECE = 16 * 1048576;

/** @typedef {{ invoke(command: string, args?: any): Promise<any> }} Bridge */

/** The bridge of the host, or null in a plain browser (where no copy is kept). */
export function recoveryBridge() {
  const host = /** @type {any} */ (hostBridge());
  return host && typeof host.invoke === 'function' ? /** @type {Bridge} */ (host) : null;
}

/** @param {Bridge} host */
export function hostCopy(host) {
  return {
    /**
     * Whether this window keeps the copy and one is there; `fault`, the host's reason, when the
     * copy cannot be kept or was not written last time.
     * @returns {Promise<{ kept: boolean, found: boolean, fault?: string }>}
     */
    status: () => host.invoke(COMMANDS.recoveryStatus, {}),

    /**
     * Hands a photo's bytes over in pieces; yields the digest the host computed and named it by.
     * @param {Blob} blob
     * @returns {Promise<string>}
     */
    async putPhoto(blob) {
      await host.invoke(COMMANDS.recoveryPhotoBegin, { size: blob.size });
      for (let at = 0; at < blob.size; at += PIECE) {
        await host.invoke(COMMANDS.recoveryPhoto, new Uint8Array(await blob.slice(at, at + PIECE).arrayBuffer()));
      }
      const { sha256 } = await host.invoke(COMMANDS.recoveryPhotoEnd, {});
      return sha256;
    },

    /** @param {Uint8Array} description the description's JSON text in UTF-8 */
    write: (description) => host.invoke(COMMANDS.recoveryWrite, description),

    /** @returns {Promise<Uint8Array>} */
    read: () => host.invoke(COMMANDS.recoveryRead, {}),

    /**
     * A photo's bytes, checked by the host against its digest.
     * @param {{ sha256: string, type: string, size: number }} ref
     * @returns {Promise<Blob>}
     */
    async readPhoto(ref) {
      /** @type {Uint8Array<ArrayBuffer>[]} */
      const pieces = [];
      let at = 0;
      while (at < ref.size) {
        const piece = await host.invoke(COMMANDS.recoveryReadPhoto, { sha256: ref.sha256, offset: at });
        if (!(piece instanceof Uint8Array) || piece.length === 0) break;
        pieces.push(/** @type {Uint8Array<ArrayBuffer>} */ (piece));
        at += piece.length;
      }
      if (at !== ref.size) throw new Error('short photo');
      return new Blob(pieces, { type: ref.type });
    },

    /** @param {boolean} keepPhotos */
    discard: (keepPhotos) => host.invoke(COMMANDS.recoveryDiscard, { keep_photos: keepPhotos }),
    setAside: () => host.invoke(COMMANDS.recoverySetAside, {}),
  };
}

/** @typedef {ReturnType<typeof hostCopy>} HostCopy */
