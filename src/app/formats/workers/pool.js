// The picture pool: a few workers with drawing surfaces of their own, started at the first job,
// each doing one photo's job at a time. Where the engine has no such workers, or one fails, the
// job is done on this thread exactly as before.
import { Notice } from '../../model/index.js';
import { performHere } from './jobs.js';

/** @typedef {import('./jobs.js').Job} Job */

/** The most workers the pool starts, whatever the machine has. */
export const MAX_WORKERS = 4;

// How long the workers may take to say whether they can work; beyond it the jobs run here.
const START_WAIT = 10000;

/** @type {number | undefined} a limit set for the pools started from now on */
let limit;

/**
 * How many workers a pool starts: one core stays with the interface's thread.
 * @returns {number}
 */
function workerCount() {
  const cores = typeof navigator === 'object' ? navigator.hardwareConcurrency || 1 : 1;
  const wanted = Math.min(MAX_WORKERS, Math.max(1, cores - 1));
  return limit === undefined ? wanted : Math.min(wanted, limit);
}

/** One worker and the job it is doing. */
class PoolWorker {
  /** @param {Worker} worker */
  constructor(worker) {
    this.worker = worker;
    /** @type {{ id: number, resolve: (v: any) => void, reject: (e: any) => void } | null} */
    this.current = null;
    this.lost = false;
    /** @type {(ready: boolean) => void} */
    this.answer = () => {};
    /** @type {Promise<boolean>} */
    this.ready = new Promise((resolve) => (this.answer = resolve));
    worker.addEventListener('message', (event) => {
      const data = event.data ?? {};
      if ('ready' in data) return this.answer(data.ready === true);
      const current = this.current;
      if (!current || data.id !== current.id) return;
      this.current = null;
      if (data.failure) {
        const { message, notice } = data.failure;
        current.reject(notice ? new Notice(message) : new Error(message));
      } else {
        current.resolve(data.result);
      }
    });
    worker.addEventListener('error', () => this.lose());
    worker.addEventListener('messageerror', () => this.lose());
  }

  lose() {
    this.lost = true;
    this.answer(false);
    const current = this.current;
    this.current = null;
    current?.reject(new Error('worker lost'));
    this.worker.terminate();
  }
}

let nextId = 1;

class PicturePool {
  /** @param {PoolWorker[]} workers */
  constructor(workers) {
    this.workers = workers;
    /** @type {{ job: Job, resolve: (v: any) => void, reject: (e: any) => void }[]} */
    this.queue = [];
  }

  /** Workers still at work or ready for it. */
  get size() {
    return this.workers.filter((w) => !w.lost).length;
  }

  /**
   * @param {Job} job
   * @returns {Promise<any>}
   */
  run(job) {
    return new Promise((resolve, reject) => {
      this.queue.push({ job, resolve, reject });
      this.dispatch();
    });
  }

  dispatch() {
    for (const w of this.workers) {
      if (this.queue.length === 0) return;
      if (w.lost || w.current) continue;
      const { job, resolve, reject } = /** @type {any} */ (this.queue.shift());
      const id = nextId++;
      w.current = {
        id,
        resolve: (/** @type {any} */ v) => { resolve(v); this.dispatch(); },
        reject: (/** @type {any} */ e) => { reject(e); this.dispatch(); },
      };
      try {
        w.worker.postMessage({ id, job });
      } catch {
        w.lose();
      }
    }
    // No worker left: what waits is done here.
    if (this.size === 0) for (const waiting of this.queue.splice(0)) waiting.reject(new Error('no worker left'));
  }

  end() {
    for (const w of this.workers) w.worker.terminate();
    this.workers = [];
  }
}

/** @type {Promise<PicturePool | null> | undefined} */
let started;

/** @returns {Promise<PicturePool | null>} */
async function startPool() {
  const count = workerCount();
  if (count < 1 || typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') return null;
  /** @type {PoolWorker[]} */
  const workers = [];
  for (let i = 0; i < count; i++) {
    try {
      workers.push(new PoolWorker(new Worker(new URL('./picture-worker.js', import.meta.url), { type: 'module' })));
    } catch {
      break;
    }
  }
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(resolve, START_WAIT, false)));
  const answers = await Promise.all(workers.map((w) => Promise.race([w.ready, late])));
  clearTimeout(timer);
  const able = workers.filter((w, i) => answers[i] === true && !w.lost);
  for (const w of workers) if (!able.includes(w)) w.worker.terminate();
  return able.length > 0 ? new PicturePool(able) : null;
}

/** The pool, started at the first call; none where the engine has no workers that can draw. */
function pool() {
  return (started ??= startPool());
}

/**
 * Does `job` in a worker of the batch's pool, or here where there is none. A worker's failure
 * never decides: the job is done here again and this thread's outcome stands, so a worker short
 * of memory, or lost, never makes a photo "damaged" that this thread can read.
 * @param {Job} job
 * @returns {Promise<any>}
 */
export async function perform(job) {
  // Only a batch starts the pool (see jobsAtOnce): a single job is done here at once.
  const p = started ? await started : null;
  if (p && p.size > 0) {
    try {
      return await p.run(job);
    } catch {
      // Done here below.
    }
  }
  return performHere(job);
}

/**
 * How many of a batch's `count` jobs are worth having under way at once: one per worker, and
 * one more per worker so that none waits while the interface takes a result; 1 without workers
 * or for a single job (strictly one after the other, as on a single thread). Starts the pool
 * for a batch of several; the batch ends it with `endPictureWorkers`.
 * @param {number} [count]
 * @returns {Promise<number>}
 */
export async function jobsAtOnce(count = Infinity) {
  if (count < 2) return 1;
  const p = await pool();
  const size = p?.size ?? 0;
  return size > 0 ? 2 * size : 1;
}

/**
 * Sets the most workers of the pools started from now on (0: everything on the interface's
 * thread) and ends the running pool, for comparing the two and for small machines.
 * @param {number | undefined} most
 */
export async function pictureWorkers(most) {
  limit = most;
  await endPictureWorkers();
}

/**
 * Ends the running pool once its batch is over: an idle worker does not collect the photos its
 * last jobs held, and the engine counts them against the memory it keeps for image data, so a
 * later batch would find that memory full. The next batch starts a new pool.
 */
export async function endPictureWorkers() {
  const running = started;
  started = undefined;
  (await running)?.end();
}

/**
 * The report's images made in the pool, several photos at once where it has workers. In the
 * host the photos are decoded at the size the report asks for: WebKitGTK does that in about two
 * thirds of the time of a full-size decoding, where Chromium takes longer for it
 * (bench/engine-paths.mjs).
 * The same choice is made with workers and without, so the report's bytes never depend on them.
 * @param {{ reduced: boolean }} how `reduced`: the photos are decoded at the size the report asks for
 * @returns {Promise<import('../pdf/report.js').Renderer>}
 */
export async function reportRenderer({ reduced }) {
  const reduce = reduced;
  return {
    images: ({ bytes, marks, levels, turn, decodeEdge }) =>
      perform({ kind: 'report', bytes, marks: marks ?? [], levels, turn, reduceTo: reduce ? decodeEdge : 0 }),
    atOnce: await jobsAtOnce(),
  };
}
