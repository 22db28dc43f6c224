// Whether the engine really holds a picture's bytes: a browser limits the bytes it keeps in
// memory (Chromium about 500 MiB), and a picture made beyond it exists but cannot be read.
import { Notice } from '../shell/notice.js';

export const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';

/**
 * The blob itself once one of its bytes has been read back (the engine holds all of them or
 * none); one the engine could not keep is a Notice naming the full memory, so that it is never
 * taken for a damaged picture.
 * @template {Blob} T
 * @param {T} blob
 * @param {string} [failure] the Notice's text
 * @returns {Promise<T>}
 */
export async function held(blob, failure = MEMORY_FULL) {
  if (blob.size === 0) return blob;
  try {
    await blob.slice(0, 1).arrayBuffer();
  } catch {
    throw new Notice(failure);
  }
  return blob;
}
