// Opening a project without the host near the browser's memory for data: Chromium keeps 500 MiB
// until it has sized its memory (2 GiB on a 64-bit desktop), so a project of 600 MiB opened at
// once in a new page must still open whole; beyond the 2 GiB the open fails naming the photo and
// the reason, never calling it damaged. A project with unsaved changes stays as it was; one
// unchanged since it was opened has been closed before the photos were read, and the notice says so.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { tempDir } from '../fixtures/images.mjs';
import { plainPng, writeProject } from '../fixtures/large-files.mjs';
import { openIntake, idle, occupyMemory } from '../fixtures/intake-page.mjs';
import { browserPerApp } from './lib/browser.mjs';
import { taskRun } from './lib/waits.mjs';

// The engine's memory for data belongs to the whole Chromium: each test starts one of its own.
browserPerApp();

const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';
const CLOSED = 'Das bisherige Projekt wurde geschlossen; es ist unverändert gespeichert.';
const CLOSED_EXAMPLE = 'Das Beispielprojekt wurde geschlossen.';
const MiB = 1024 * 1024;
const SIZES = Array(20).fill(30 * MiB);
const small = plainPng(24, 16);

let tmp;
const file = (name) => path.join(tmp.dir, name);

before(() => {
  tmp = tempDir('merkalo-open-memory-');
  writeProject(file('600mib.merkalobilder'), small, SIZES);
  writeProject(file('klein.merkalobilder'), small, [small.length]);
  writeProject(file('1800mib.merkalobilder'), small, Array(60).fill(30 * MiB));
});

after(() => tmp?.remove());

/**
 * Opens `name` in the project picker and gives the notification shown afterwards, or null.
 * Opens of hundreds of MiB take seconds, more on a busy machine, so the end is awaited long.
 */
async function open(page, name, timeout = 120_000, { replace = false } = {}) {
  await taskRun(page, async () => {
    await page.setInputFiles('#project-file', file(name));
    if (replace) {
      await page.waitForSelector('#confirm[open]');
      await page.click('#confirm-ok');
    }
  }, timeout);
  return page.evaluate(() => {
    const bar = document.getElementById('notification');
    return bar && !bar.hidden ? document.getElementById('notification-text').textContent : null;
  });
}

const photos = (page) => page.evaluate(() => (/** @type {any} */ (window)).app.state.photos.map((/** @type {any} */ p) => p.blob.size));

test('a project of 600 MiB opens whole in a new page', async () => {
  const app = await openIntake();
  try {
    assert.equal(await open(app.page, '600mib.merkalobilder'), null);
    assert.deepEqual(await photos(app.page), SIZES);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

const esc = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

for (const { name, open: first, changed, after } of [
  { name: 'changed since opened: it stays', open: 'file', changed: true, after: '' },
  { name: 'unchanged since opened: it was closed before the photos were read', open: 'file', changed: false, after: ` ${CLOSED}` },
  { name: 'the example: it was closed before the photos were read', open: 'example', changed: false, after: ` ${CLOSED_EXAMPLE}` },
]) {
  test(`beyond the browser's memory the open names the photo and the reason; the open project ${name}`, async () => {
    const app = await openIntake();
    try {
      const { page } = app;
      assert.equal(await open(page, 'klein.merkalobilder'), null);
      if (first === 'example') await page.evaluate(() => { const { app } = /** @type {any} */ (window); return app.run('Beispiel laden …', () => app.loadDemo()); });
      const opened = await photos(page);
      assert.ok(opened.length > 0);
      if (changed) await page.evaluate(() => { const { state } = (/** @type {any} */ (window)).app; state.setCaption(state.photos[0], 'Nachgetragen'); });
      await occupyMemory(page, 1536);
      const shown = await open(page, '600mib.merkalobilder', undefined, { replace: changed });
      assert.match(String(shown), new RegExp(`^Foto (\\d+): ${esc(MEMORY_FULL)}${esc(after)}$`));
      assert.ok(Number(/^Foto (\d+)/.exec(String(shown))?.[1]) > 8, shown);
      assert.deepEqual(await photos(page), changed ? opened : []);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}

// 1800 MiB and 600 MiB do not fit in the 2 GiB together: the second project opens only when the
// first one has been let go before its photos are read.
for (const { name, first } of [
  { name: 'right after "Neu"', first: 'new' },
  { name: 'over it, unchanged since opened', first: null },
]) {
  test(`with workers, a project opened ${name} waits for the memory of the closed one and opens whole`, async () => {
    const app = await openIntake();
    try {
      const { page } = app;
      await page.evaluate(() => (/** @type {any} */ (window)).app.pictureWorkers(4));
      assert.equal(await open(page, '1800mib.merkalobilder'), null);
      assert.equal((await photos(page)).length, 60);
      if (first) {
        await page.click(`#${first}`);
        await idle(page);
        assert.deepEqual(await photos(page), []);
      }
      // The closed project's 1800 MiB come back only when the engine's collector runs, and the open
      // may wait up to a minute for them, so its end is awaited beyond that.
      assert.equal(await open(page, '600mib.merkalobilder', 150_000), null);
      assert.deepEqual(await photos(page), SIZES);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}
