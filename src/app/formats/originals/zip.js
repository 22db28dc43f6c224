// The original photos as one ZIP file: each photo's bytes stored as kept (no recompression) under
// its name, and SHA256SUMS over them, written by fflate into Blob parts as it goes.
import { Zip, ZipPassThrough } from 'fflate';
import { SUMS_NAME, freeName, sumsLine } from './names.js';

const encoder = new TextEncoder();

/**
 * @param {{ name: string, blob: Blob, fingerprint: string }[]} photos names from `originalName`,
 *   fingerprints the SHA-256 of each blob
 * @param {(done: number, all: number) => void} [onProgress]
 * @returns {Promise<Blob>}
 */
export async function zipOriginals(photos, onProgress = () => {}) {
  /** @type {Blob[]} */
  const parts = [];
  /** @type {unknown} */
  let failure = null;
  let ended = false;
  const zip = new Zip((error, chunk, final) => {
    if (error) failure ??= error;
    else parts.push(new Blob([/** @type {Uint8Array<ArrayBuffer>} */ (chunk)]));
    if (final) ended = true;
  });
  /**
   * @param {string} name
   * @param {Uint8Array} bytes
   */
  function store(name, bytes) {
    const entry = new ZipPassThrough(name);
    zip.add(entry);
    entry.push(bytes, true);
    if (failure) throw failure;
  }

  const taken = new Set();
  let sums = '';
  for (const [i, photo] of photos.entries()) {
    onProgress(i, photos.length);
    const name = freeName(photo.name, taken);
    store(name, new Uint8Array(await photo.blob.arrayBuffer()));
    sums += sumsLine(photo.fingerprint, name);
  }
  store(freeName(SUMS_NAME, taken), encoder.encode(sums));
  zip.end();
  if (failure || !ended) throw failure ?? new Error('ZIP not ended');
  onProgress(photos.length, photos.length);
  return new Blob(parts, { type: 'application/zip' });
}
