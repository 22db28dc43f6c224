// One change to a list of 500 photos is the work of one frame: the engine restyles and lays out
// the tiles in view and the changed one, not the whole list. Counted from Chromium's own trace
// (elements restyled, layout objects laid out), which does not depend on the machine's speed;
// the interface thread's time for the change and its frame is printed beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed } from './photo-list-fixtures.mjs';

const COUNT = 500;
// At most this many tiles' worth of work per change: those in view (a move to the far end
// scrolls a new part of the list into view), the margin the engine prepares around it, and the
// changed tile. Laying out the whole list is more than ten times this.
const TILES_OF_WORK = 40;

const app = sharedApp({ viewport: { width: 1280, height: 800 } });

/**
 * Runs `change` in the page after a quiet frame, waits for the frame that shows it, and returns
 * what the trace says of the interface's thread meanwhile.
 * @param {() => Promise<void>} change
 */
async function traced(change) {
  const { page, browser } = app;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
  await browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel', 'blink.user_timing'] });
  await page.evaluate(() => performance.mark('change-start'));
  await page.evaluate(change);
  // A message posted in the next frame's callback arrives after its style, layout and paint.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  })).then(() => performance.mark('change-end')));
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  const mark = (name) => events.find((e) => e.name === name);
  const start = mark('change-start');
  const end = mark('change-end');
  const inside = events.filter((e) => e.ph === 'X' && e.tid === start.tid && e.ts >= start.ts && e.ts + (e.dur ?? 0) <= end.ts);
  const sum = (list, of) => list.reduce((total, e) => total + of(e), 0);
  return {
    restyled: sum(inside.filter((e) => e.name === 'UpdateLayoutTree'), (e) => e.args?.elementCount ?? 0),
    laidOut: sum(inside.filter((e) => e.name === 'Layout'), (e) => e.args?.beginData?.dirtyObjects ?? 0),
    busy: sum(inside.filter((e) => e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask'), (e) => e.dur) / 1000,
  };
}

/** Every tile's badge and its four numbered texts match its place. */
async function numberedRightly(page) {
  const wrong = await page.evaluate(() => [...document.querySelectorAll('#photo-list > li')].flatMap((tile, i) => {
    const n = i + 1;
    const seen = [
      tile.getAttribute('aria-label'),
      tile.querySelector('.preview').getAttribute('aria-label'),
      tile.querySelector('.caption').getAttribute('aria-label'),
      tile.querySelector('.remove').getAttribute('aria-label'),
      tile.querySelector('.remove').title,
    ];
    const meant = [`Foto ${n}`, `Foto ${n} verschieben`, `Bildunterschrift Foto ${n}`, `Foto ${n} entfernen`, `Foto ${n} entfernen`];
    return seen.every((text, k) => text === meant[k]) ? [] : [n];
  }));
  assert.deepEqual(wrong, [], 'tiles with a wrong number');
}

test('a move, a removal and a caption keystroke in a list of 500 each restyle and lay out only what is in view', async (t) => {
  const { page } = app;
  await loadPhotos(page, Array.from({ length: COUNT }, (_, i) => `Foto Nummer ${i}`));
  // A tile's elements, and its nodes (each text has a layout object of its own).
  const perTile = await page.evaluate(() => {
    const tile = document.querySelector('#photo-list > li');
    const walker = document.createTreeWalker(tile);
    let nodes = 1;
    while (walker.nextNode()) nodes += 1;
    return { elements: tile.querySelectorAll('*').length + 1, nodes };
  });
  const cases = [
    {
      name: 'a move inside the view',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos[1], 5);
      },
    },
    {
      name: 'a move from the front to the end',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos[1], state.photos.length - 2);
      },
    },
    {
      name: 'a move from the end to the front',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos.at(-3), 0);
      },
    },
    {
      name: 'the removal of the second photo',
      change: async () => {
        const { state, removePhoto } = await import('./app.js');
        removePhoto(state.photos[1]);
      },
    },
    {
      name: 'undoing that removal',
      change: async () => (await import('./app.js')).undoProject(),
    },
    {
      name: 'a keystroke in the third caption',
      change: async () => {
        const { state } = await import('./app.js');
        const field = state.photos[2].tile.querySelector('.caption');
        field.focus();
        field.value += 'x';
        field.dispatchEvent(new InputEvent('input', { bubbles: true }));
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const work = await traced(c.change);
      t.diagnostic(`${c.name}: ${work.restyled} elements restyled, ${work.laidOut} layout objects laid out, ` +
        `${work.busy.toFixed(1)} ms of tasks on the interface's thread from the change to the end of its frame (the test's own calls included)`);
      assert.ok(work.restyled <= TILES_OF_WORK * perTile.elements, `${work.restyled} elements restyled`);
      assert.ok(work.laidOut <= TILES_OF_WORK * perTile.nodes, `${work.laidOut} layout objects laid out`);
      await numberedRightly(page);
    });
  }
  assert.equal((await listed(page)).length, COUNT);
});
