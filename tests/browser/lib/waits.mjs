// Waits that end on what a test means, never after a fixed time: on a busy machine a task may
// start or end late, and a test that slept instead would look at the window too early.

/**
 * From its first call on, counts in the page each time the busy dialog opens, that is each task
 * run behind it; gives the count so far.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<number>}
 */
function tasksBegun(page) {
  return page.evaluate(() => {
    const w = /** @type {any} */ (window);
    if (w.tasksBegun === undefined) {
      w.tasksBegun = 0;
      const busy = document.getElementById('busy');
      // An attribute added has no old value: counted even when the task has ended by the time
      // the records are delivered.
      const watch = new MutationObserver((records) => {
        for (const r of records) if (r.oldValue === null) w.tasksBegun += 1;
      });
      if (busy) watch.observe(busy, { attributes: true, attributeFilter: ['open'], attributeOldValue: true });
    }
    return w.tasksBegun;
  });
}

/**
 * Does `action` (a click, a file chosen) and waits until the task it starts has begun and ended.
 * `timeout` in ms, the page's default when not given.
 * @param {import('playwright-core').Page} page
 * @param {() => Promise<unknown>} action
 * @param {number} [timeout]
 */
export async function taskRun(page, action, timeout) {
  const before = await tasksBegun(page);
  await action();
  await page.waitForFunction((before) => {
    const w = /** @type {any} */ (window);
    return w.tasksBegun > before && !w.app?.running && !document.getElementById('busy')?.hasAttribute('open');
  }, before, timeout === undefined ? {} : { timeout });
}

/**
 * Presses `key` and waits until the page has had its key-up, so that what the key-down does
 * (a button pressed, a dialog opened) has been done.
 * @param {import('playwright-core').Page} page
 * @param {string} key
 */
export async function pressed(page, key) {
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.keyUp = false;
    window.addEventListener('keyup', () => { w.keyUp = true; }, { capture: true, once: true });
  });
  await page.keyboard.press(key);
  await page.waitForFunction(() => (/** @type {any} */ (window)).keyUp);
}
