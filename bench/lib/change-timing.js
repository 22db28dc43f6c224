// Start of the page scripts that time single changes (both engines): how the work one change
// causes on the interface's thread is measured, the same for every benchmark of them.
const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
const task = () => new Promise((r) => {
  const c = new MessageChannel();
  c.port1.onmessage = () => r(performance.now());
  c.port2.postMessage(0);
});

/**
 * The work of a change made (or pressed) at `t0`: its event and what that queues at once, the
 * style and layout it forces, and the callbacks and layout of the next frame from its start
 * (not the wait for it). `frame` is the time until that frame has been painted.
 * @param {number} t0
 * @returns {Promise<{ work: number, frame: number }>}
 */
async function workFrom(t0) {
  await task();
  void document.body.offsetHeight;
  const t1 = performance.now();
  const [frameStart, frameEnd] = await new Promise((r) => requestAnimationFrame((start) => {
    void document.body.offsetHeight;
    r([start, performance.now()]);
  }));
  const painted = await task();
  return { work: t1 - t0 + Math.max(0, frameEnd - Math.max(frameStart, t1)), frame: painted - t0 };
}
