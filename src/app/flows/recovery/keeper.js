// Keeps the recovery copy in step with the project: photos (and the logo and plans) handed over
// once each, at once when they are added; the description rewritten at most once per INTERVAL_MS
// of changes; the copy removed when the project is clean. Pure: no DOM; the project comes through the adapter.
import { describeProject } from './description.js';

export const INTERVAL_MS = 2000;
export const RETRY_MS = 10000;

/**
 * @typedef {object} KeeperProject
 * @property {(listener: () => void) => () => void} onProjectChange
 * @property {() => boolean} isDirty
 * @property {() => import('./project-adapter.js').ProjectSnapshot} snapshot
 */

/**
 * @typedef {object} KeeperOptions
 * @property {KeeperProject} project
 * @property {import('../../host/recovery-copy.js').HostCopy} copy
 * @property {(error: unknown) => void} [onFailure] told once per run of failures
 * @property {() => number} [now]
 * @property {number} [interval]
 */

/** @param {KeeperOptions} options */
export function createKeeper({ project, copy, onFailure = () => {}, now = Date.now, interval = INTERVAL_MS }) {
  /** Digest per photo's bytes, as the host named them. @type {WeakMap<Blob, string>} */
  let shas = new WeakMap();
  let lastWrite = -Infinity;
  let changedAt = now();
  /** The host holds a description (or may: after a failure it is assumed). */
  let hasCopy = false;
  let stopped = false;
  let failing = false;
  let retryAt = 0;
  /** @type {Promise<void>} */
  let work = Promise.resolve();
  let busy = false;
  let pending = false;
  /** @type {ReturnType<typeof setTimeout> | null} */
  let timer = null;
  const encoder = new TextEncoder();
  const clock = () => globalThis.performance?.now() ?? Date.now();
  /** What the copy has cost so far: description writes, their last size and build time, photo bytes. */
  const stats = { writes: 0, descriptionBytes: 0, buildMs: 0, photoBytes: 0 };

  const unknownPhotos = () => {
    const snap = project.snapshot();
    const parts = [...(snap.logo ? [snap.logo] : []), ...snap.photos.map((p) => p.blob), ...(snap.plans ?? []).map((p) => p.blob)];
    return parts.filter((b) => !shas.has(b));
  };

  async function flush() {
    if (stopped) return;
    if (!project.isDirty()) {
      if (!hasCopy) return;
      // After a save the same photos come back with the next change; after "Neu" they do not.
      const snap = project.snapshot();
      const keep = snap.photos.some((p) => shas.has(p.blob));
      await copy.discard(keep);
      hasCopy = false;
      if (!keep) shas = new WeakMap();
      return;
    }
    // Photos added meanwhile are handed over too before the description names them.
    for (let missing = unknownPhotos(); missing.length > 0; missing = unknownPhotos()) {
      for (const blob of missing) {
        if (stopped) return;
        if (!shas.has(blob)) {
          shas.set(blob, await copy.putPhoto(blob));
          stats.photoBytes += blob.size;
        }
      }
    }
    if (stopped || !project.isDirty()) return schedule(0);
    // The part of a write that runs on the interface's thread.
    const started = clock();
    const snap = project.snapshot();
    const description = describeProject(snap, (blob) => /** @type {string} */ (shas.get(blob)), new Date(changedAt));
    const bytes = encoder.encode(JSON.stringify(description));
    stats.buildMs = clock() - started;
    hasCopy = true;
    lastWrite = now();
    await copy.write(bytes);
    stats.writes += 1;
    stats.descriptionBytes = bytes.length;
    failing = false;
    retryAt = 0;
  }

  function run() {
    timer = null;
    if (busy) {
      pending = true;
      return;
    }
    busy = true;
    work = flush()
      .catch((error) => {
        if (!failing) onFailure(error);
        failing = true;
        // Tried again later even without a further change (a full disk may have room again).
        pending = true;
        retryAt = now() + RETRY_MS;
      })
      .finally(() => {
        busy = false;
        if (pending && !stopped) {
          pending = false;
          changed(false);
        }
      });
  }

  /** @param {number} delay */
  function schedule(delay) {
    if (stopped) return;
    delay = Math.max(delay, retryAt - now());
    if (busy) {
      pending = true;
      return;
    }
    if (timer !== null) {
      // An earlier due time stays; an urgent one replaces a later.
      if (delay > 0) return;
      clearTimeout(timer);
    }
    timer = setTimeout(run, delay);
  }

  /** @param {boolean} [isChange] */
  function changed(isChange = true) {
    if (stopped) return;
    if (isChange && project.isDirty()) changedAt = now();
    const urgent = !project.isDirty() || unknownPhotos().length > 0;
    schedule(urgent ? 0 : Math.max(0, lastWrite + interval - now()));
  }

  const unsubscribe = project.onProjectChange(() => changed());
  if (project.isDirty()) changed();

  return {
    /** Seeds the digest of a photo the copy holds already (after restoring it). */
    know(/** @type {Blob} */ blob, /** @type {string} */ sha256) {
      shas.set(blob, sha256);
      hasCopy = true;
    },
    stats: () => ({ ...stats }),
    /** Waits for the write in progress; for tests and the close. */
    settled: () => work,
    /** The project ends cleanly: the copy goes, and no more is written. */
    async end() {
      stopped = true;
      unsubscribe();
      if (timer !== null) clearTimeout(timer);
      await work.catch(() => {});
      await copy.discard(false);
    },
  };
}
