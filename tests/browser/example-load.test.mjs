// The example project: "Mit Beispiel ausprobieren" and "Beispiel laden", what the loaded
// example holds, and that a failure on the way leaves the current project alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openApp } from './lib/browser.mjs';
import { loadPhotos, listed } from './photo-list-fixtures.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const demo = JSON.parse(await readFile(path.join(root, 'src/demo/demo.json'), 'utf8'));
const MEMORY_KEY = 'SplwbzgHcutrf:i5:pnzo';

/** Marks the current tiles, clicks `id`, answers the question if `answer`, waits for the task's end. */
async function clickExample(page, id, answer) {
  await page.evaluate(async () => {
    window.appModule = await import('./app.js');
    for (const li of document.querySelectorAll('#photo-list > li')) li.dataset.old = '1';
  });
  await page.locator(`#${id}`).click();
  if (answer) {
    await page.locator('#confirm').getByRole('button', { name: answer, exact: true }).click();
  }
  if (answer === 'Abbrechen') return;
  // Finished: new tiles in place, or the failure shown.
  await page.waitForFunction(() => {
    if (window.appModule.running || document.getElementById('busy').open) return false;
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const loaded = tiles.length > 0 && tiles.every((li) => !li.dataset.old);
    return loaded || !document.getElementById('notification').hidden;
  });
}

/** The window as far as the example concerns it. */
async function view(page) {
  return page.evaluate(async () => {
    const { state, outputOptions } = await import('./app.js');
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const size = async (blob) => {
      const b = await createImageBitmap(blob);
      const s = [b.width, b.height];
      b.close();
      return s;
    };
    return {
      fresh: tiles.every((li) => !li.dataset.old),
      captions: tiles.map((li) => li.querySelector('.caption').value),
      dates: tiles.map((li) => li.querySelector('.date-text').textContent),
      photos: await Promise.all(
        state.photos.map(async (p) => ({ type: p.blob.type, size: await size(p.blob), date: p.date, marks: p.marks.length })),
      ),
      logo: state.logo && { type: state.logo.blob.type, size: await size(state.logo.blob), src: state.logo.src.slice(0, 22) },
      fields: ['project', 'location', 'date', 'author'].map((id) => document.getElementById(id).value),
      estimate: document.getElementById('page-estimate').textContent,
      options: outputOptions(),
      dirty: state.dirty,
      demo: state.demo,
      busyText: document.getElementById('busy-text').textContent,
    };
  });
}

/** Whether leaving the page now would ask first (the close guard without the host). */
function leaveAsks(page) {
  return page.evaluate(() => {
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
}

const expected = {
  captions: demo.photos.map((p) => p.caption),
  dates: Array(8).fill('14.12.2026'),
  photos: [1, 2, 3, 4, 5, 6, 7, 8].map((n) => ({
    type: 'image/png',
    size: n % 2 ? [840, 600] : [600, 820],
    date: '2026-12-14',
    marks: 0,
  })),
  logo: { type: 'image/png', size: [120, 64], src: 'data:image/png;base64,' },
  fields: ['Musterobjekt · Hausflur', 'Osnabrück · Beispieladresse', '2026-12-14', 'Kim Beispiel'],
  estimate: 'A4 · 2 Seiten',
  options: { perPage: 4, quality: 'standard', cover: false, index: false },
  dirty: false,
  demo: true,
  busyText: 'Beispiel laden …',
};

test('the example: loading when clean, asking when dirty, loading twice, editing it', async (t) => {
  const app = await openApp();
  const { page } = app;
  try {
    await t.test('clean: "Mit Beispiel ausprobieren" loads at once, with 4 per page and "Standard"', async () => {
      // Options other than the example's, set without making the project dirty.
      await page.evaluate(async () => (await import('./app.js')).syncOptions({ perPage: 2, quality: 'high' }));
      await clickExample(page, 'try');
      assert.equal(await page.locator('#confirm').isVisible(), false, 'nothing asked');
      const v = await view(page);
      assert.equal(v.fresh, true);
      const { fresh, ...rest } = v;
      assert.deepEqual(rest, expected);
      assert.equal(await page.locator('#empty').isVisible(), false);
      assert.equal(await page.locator('#logo-image').isVisible(), true, 'the logo is shown');
      assert.equal(await leaveAsks(page), false, 'closing right after loading asks nothing');
    });

    await t.test('loading it twice replaces the first copy', async () => {
      await clickExample(page, 'demo');
      const v = await view(page);
      assert.equal(v.fresh, true, 'new tiles');
      assert.equal(v.captions.length, 8, 'eight photos, not sixteen');
      assert.deepEqual(await listed(page), expected.captions);
      assert.equal(v.demo, true);
    });

    await t.test('a changed caption of the example is a change', async () => {
      await page.locator('#photo-list > li .caption').first().fill('Eigener Text');
      assert.equal((await view(page)).dirty, true);
      assert.equal(await leaveAsks(page), true);
    });

    await t.test('dirty: "Beispiel laden" asks; "Abbrechen" keeps everything', async () => {
      await loadPhotos(page, ['A', 'B'], { perPage: 2, quality: 'compact' });
      await page.locator('#project').fill('Eigenes Projekt');
      await clickExample(page, 'demo', 'Abbrechen');
      assert.equal(await page.locator('#heading-confirm').textContent(), 'Projekt ersetzen?');
      const v = await view(page);
      assert.deepEqual(await listed(page), ['A', 'B']);
      assert.equal(v.fields[0], 'Eigenes Projekt');
      assert.deepEqual(v.options, { perPage: 2, quality: 'compact', cover: false, index: false });
      assert.equal(v.dirty, true);
      assert.equal(v.demo, false);
    });

    await t.test('dirty: "Ersetzen" loads the example', async () => {
      await clickExample(page, 'demo', 'Ersetzen');
      const { fresh, ...rest } = await view(page);
      assert.equal(fresh, true);
      assert.deepEqual(rest, expected);
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the example never reaches the local memory', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    const before = { project: 'Altbau', location: 'Lingen', date: '2026-03-02', author: 'Jo Meier', logo: null };
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [MEMORY_KEY, JSON.stringify(before)]);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('author').value === 'Jo Meier');
    await clickExample(page, 'try');
    assert.equal(await page.locator('#author').inputValue(), 'Kim Beispiel');
    await page.locator('#author').fill('Jemand Anderes');
    assert.equal((await view(page)).dirty, true);
    assert.deepEqual(JSON.parse(await page.evaluate((key) => localStorage.getItem(key), MEMORY_KEY)), before);
    // Restarted: the data from before the example.
    await page.reload();
    await page.waitForFunction(() => document.getElementById('author').value === 'Jo Meier');
    assert.deepEqual(
      await page.evaluate(() => ['project', 'location', 'date', 'author'].map((id) => document.getElementById(id).value)),
      ['Altbau', 'Lingen', '2026-03-02', 'Jo Meier'],
    );
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('an example image that cannot be read leaves the current project as it was', async () => {
  const app = await openApp({
    routes: {
      '/demo/05.png': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'image/png' });
        res.end('no picture');
      },
    },
  });
  const { page } = app;
  try {
    await loadPhotos(page, ['A', 'B'], { perPage: 2, quality: 'high' });
    await page.locator('#author').fill('Jo Meier');
    await clickExample(page, 'demo', 'Ersetzen');
    assert.equal(await page.locator('#notification-text').textContent(), 'Bild beschädigt oder nicht lesbar.');
    const v = await view(page);
    assert.deepEqual(await listed(page), ['A', 'B']);
    assert.equal(v.fields[3], 'Jo Meier');
    assert.deepEqual(v.options, { perPage: 2, quality: 'high', cover: false, index: false });
    assert.deepEqual([v.dirty, v.demo, v.logo], [true, false, null]);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
