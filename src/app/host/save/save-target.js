// `SaveTarget`: where a producer's bytes go, piece by piece.

/**
 * @typedef {'pdf' | 'docx' | 'merkalobilder' | 'txt'} SaveKind
 * @typedef {Uint8Array | ArrayBuffer} Bytes
 * @typedef {object} SaveTarget
 * @property {(bytes: Bytes) => Promise<void>} write  append one block of any length; settles once
 *   the target is done with the block. Writes may be started before earlier ones have settled:
 *   the blocks follow each other in the order of the calls.
 * @property {(blob: Blob) => boolean} [copies]  whether the target can take this blob's bytes from
 *   where they came from itself
 * @property {(blob: Blob, read: () => Promise<Uint8Array>) => Promise<void>} [copy]  appends the
 *   bytes of a blob it `copies`, as `write` does; `read` gives them where the target cannot after all
 * @property {() => Promise<string>} close  complete the file; yields the status text
 * @property {() => Promise<void>} abort  drop everything written; never fails
 */

/**
 * @param {Bytes} bytes
 * @returns {Uint8Array}
 */
export function asBytes(bytes) {
  return bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
}

