// Whether the engine really holds a picture's bytes: a browser limits the bytes it keeps in
// memory (Chromium 2 GiB on a 64-bit desktop), and a picture made beyond it exists but cannot be
// read.
import { Notice } from '../shell/notice.js';

export const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';

/** @type {Promise<void> | undefined} */
let sized;

/**
 * Lets the engine size its memory for data before pictures go into it. Chromium allows 500 MiB
 * until it has worked out the machine's limit, and works it out only when data first comes from
 * a stream, or at some later moment of its own: without this, a quick intake there met the
 * 500 MiB and refused photos a slower one took. Costs one byte, once; elsewhere it does nothing.
 * @returns {Promise<void>}
 */
export function sizedMemory() {
  sized ??= (async () => {
    try {
      const one = new ReadableStream({ start(c) { c.enqueue(new Uint8Array(1)); c.close(); } });
      await new Response(one).blob();
    } catch {
      // Without streams the engine keeps whatever limit it has.
    }
  })();
  return sized;
}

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
