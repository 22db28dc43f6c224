// Several photos under way at once, taken strictly in list order: what the user sees (progress,
// tiles, messages) follows the list exactly as if each photo were done before the next began.

/**
 * @template T
 * @typedef {{ value: T, error?: undefined } | { error: unknown, value?: undefined }} Outcome
 */

/**
 * @template T
 * @param {Promise<T> | T} work
 * @returns {Promise<Outcome<T>>}
 */
const settle = (work) => Promise.resolve(work).then((value) => ({ value }), (error) => ({ error }));

/**
 * Walks steps 0 to n − 1. `start(i, drain)` does step i's part that must happen in order (it may
 * first wait with `drain()` until every earlier step has been taken) and gives the rest of the
 * step's work as a function, started at once and running on while later steps start; at most
 * `atOnce` steps are under way.
 * `take(i, outcome)` receives the outcomes strictly in order; `show(i)`, where given, is called
 * once per step, after step i − 1 was taken and before step i is. With `atOnce` 1 the steps run one after the
 * other, `show` before `start`. A failure of `take` ends the walk; work still under way is left
 * to finish unseen.
 * @template T
 * @param {number} n
 * @param {number} atOnce
 * @param {{ show?: (i: number) => void, start: (i: number, drain: () => Promise<void>) => Promise<() => Promise<T> | T>, take: (i: number, outcome: Outcome<T>) => unknown }} steps
 */
export async function inOrder(n, atOnce, { show, start, take }) {
  /** @type {{ i: number, outcome: Promise<Outcome<T>> }[]} */
  const pending = [];
  let shown = -1;
  const reveal = (/** @type {number} */ i) => {
    if (shown < i) {
      shown = i;
      show?.(i);
    }
  };
  const takeOldest = async () => {
    const { i, outcome } = /** @type {{ i: number, outcome: Promise<Outcome<T>> }} */ (pending.shift());
    reveal(i);
    await take(i, await outcome);
  };
  const drain = async () => {
    while (pending.length > 0) await takeOldest();
  };
  for (let i = 0; i < n; i++) {
    if (pending.length === 0) reveal(i);
    /** @type {Promise<Outcome<T>>} */
    let outcome;
    try {
      const rest = await start(i, async () => {
        await drain();
        reveal(i);
      });
      outcome = settle(rest());
    } catch (error) {
      outcome = Promise.resolve({ error });
    }
    pending.push({ i, outcome });
    while (pending.length >= Math.max(1, atOnce)) await takeOldest();
  }
  await drain();
}
