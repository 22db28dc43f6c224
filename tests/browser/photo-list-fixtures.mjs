// The photo list's tests: one app per file, photo items made inside the page (small canvas
// pictures) and a view of the list's order.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

/**
 * The app that all tests of a file share: opened before the first test, closed after the last,
 * and no page error may have happened in between. Its fields (`page`, `errors`, …) are there
 * once the tests run.
 * @param {Parameters<typeof openApp>[0]} [options] as for `openApp`
 */
export function sharedApp(options) {
  const app = /** @type {Awaited<ReturnType<typeof openApp>>} */ ({});
  before(async () => {
    Object.assign(app, await openApp(options));
  });
  after(async () => {
    if (!app.close) return; // opening failed, and said so
    // Closed first: a browser left open would keep the test run from ending.
    await app.close();
    assert.deepEqual(app.errors, []);
  });
  return app;
}

/**
 * Replaces the project with one photo per caption. Each picture is a small PNG; `options`
 * may give dates, marks, perPage and quality.
 */
export async function loadPhotos(page, captions, options = {}) {
  await page.evaluate(async ({ captions, options }) => {
    const app = await import('./app.js');
    const items = [];
    // Pictures are made once per page: headless encoding can stall for a second after input.
    window.testBlobs ??= [];
    for (const [i, caption] of captions.entries()) {
      const kind = i % 6;
      if (!window.testBlobs[kind]) {
        const canvas = new OffscreenCanvas(120 + kind, 80);
        const g = canvas.getContext('2d');
        g.fillStyle = `hsl(${(kind * 47) % 360} 60% 55%)`;
        g.fillRect(0, 0, canvas.width, canvas.height);
        window.testBlobs[kind] = await canvas.convertToBlob({ type: 'image/png' });
      }
      const blob = window.testBlobs[kind];
      items.push({
        blob,
        thumb: blob,
        date: options.dates?.[i] ?? '',
        caption,
        marks: options.marks?.[i] ?? [],
        turn: 0,
      });
    }
    window.testItems = items;
    app.replaceProject(
      { project: '', location: '', date: '', author: '', perPage: options.perPage ?? 4, quality: options.quality ?? 'standard' },
      items,
      null,
      { isExample: options.isExample ?? false },
    );
  }, { captions, options });
}

/** The list as the user sees it, checked against the project state: captions in tile order. */
export async function listed(page) {
  const view = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    return {
      tiles: tiles.map((t) => t.querySelector('.caption').value),
      badges: tiles.map((t) => t.querySelector('.number').textContent),
      state: state.photos.map((p) => p.caption),
      owners: state.photos.every((p, i) => p.tile === tiles[i]),
    };
  });
  assert.deepEqual(view.tiles, view.state, 'tiles follow the project order');
  assert.ok(view.owners, 'every listed item owns the tile at its place');
  assert.deepEqual(view.badges, view.tiles.map((_, i) => String(i + 1).padStart(2, '0')));
  return view.tiles;
}

/** Project flags and the last screen-reader announcement. */
export async function flags(page) {
  return page.evaluate(async () => {
    const { state } = await import('./app.js');
    return {
      dirty: state.dirty,
      demo: state.demo,
      announced: document.getElementById('announcement').textContent,
    };
  });
}

/** Clears `dirty` and the announcement so a test sees what one action changed. */
export async function settle(page) {
  await page.evaluate(async () => {
    const { state } = await import('./app.js');
    state.markSaved();
    document.getElementById('announcement').textContent = '';
  });
}

/** Whether a display handle still serves its picture. */
export function served(page, url) {
  return page.evaluate((u) => {
    const img = new Image();
    img.src = u;
    return img.decode().then(() => true, () => false);
  }, url);
}
