// Whether the engine really holds a picture's bytes: a browser limits the bytes it keeps in
// memory (Chromium 2 GiB on a 64-bit desktop), and a picture made beyond it exists but cannot be
// read.
import { Notice } from '../model/index.js';

export const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';

// A read of a picture the engine holds needs room of its own, in pieces of about this size.
const ROOM = 1 << 20;

// How long a step that found the memory full waits for the engine to give memory back.
const ROOM_WAIT = 60000;
const ROOM_POLL = 500;

// Only pictures let go lately can come back: a memory full of the open project's own photos
// stays full, and is named at once. Less than this much let go is not worth a wait.
const LET_GO_SPAN = 120000;
const LET_GO_ENOUGH = 64 << 20;

/** @type {Promise<void> | undefined} */
let sized;

/** @type {Promise<boolean> | undefined} the wait under way, which every step that needs room joins */
let waiting;

// Set when a wait ended without room: until room is seen again or more is let go, steps fail
// at once instead of each waiting in turn for memory the engine does not have.
let full = false;

let letGoBytes = 0;
let letGoAt = -Infinity;

/**
 * Notes that pictures of `bytes` are no longer used (a project closed), so that a step finding
 * the memory full meanwhile waits for the engine to give them back.
 * @param {number} bytes
 */
export function letGo(bytes) {
  const now = Date.now();
  if (now - letGoAt > LET_GO_SPAN) letGoBytes = 0;
  letGoBytes += bytes;
  letGoAt = now;
  full = false;
}

/** Whether enough was let go lately for memory to come back. */
const comingBack = () => Date.now() - letGoAt <= LET_GO_SPAN && letGoBytes >= LET_GO_ENOUGH;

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

/**
 * Whether the engine can still take a little data in and give it back. With its memory full, a
 * picture it holds still passes `held` but cannot be read whole, so its decoding fails.
 * @returns {Promise<boolean>}
 */
export async function hasRoom() {
  try {
    const probe = new Blob([new Uint8Array(ROOM)]);
    const ok = (await probe.arrayBuffer()).byteLength === ROOM;
    if (ok) full = false;
    return ok;
  } catch {
    return false;
  }
}

/** @param {unknown} error */
const isMemoryFull = (error) => error instanceof Notice && error.message === MEMORY_FULL;

/**
 * Waits for room to come back, up to the `deadline`. A browser gives back the memory of
 * pictures no longer used only when its collector runs, which may be half a minute after a
 * project was closed; steps that find the memory full meanwhile wait together.
 * @param {number} deadline
 * @returns {Promise<boolean>}
 */
function roomAgain(deadline) {
  if (full || !comingBack()) return Promise.resolve(false);
  waiting ??= (async () => {
    try {
      while (Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, ROOM_POLL));
        if (await hasRoom()) return true;
      }
      full = true;
      return false;
    } finally {
      waiting = undefined;
    }
  })();
  return waiting;
}

/**
 * Does `step`; where it fails because the engine's memory is full while pictures let go lately
 * may still come back, again each time the engine has room, for up to `ROOM_WAIT`. A memory
 * that stays full ends it with the same Notice.
 * @template T
 * @param {() => Promise<T>} step
 * @returns {Promise<T>}
 */
export async function withRoom(step) {
  const deadline = Date.now() + ROOM_WAIT;
  for (;;) {
    try {
      return await step();
    } catch (error) {
      if (!isMemoryFull(error)) throw error;
      if (!(await roomAgain(deadline))) throw error;
    }
  }
}
