// The window's title: the project's file, else "Projekt / Objekt", else the program's name,
// with "*" while there are unsaved changes; the document's title in a plain browser, the
// host's frame through window_title in the program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

test('the title names the file, else "Projekt / Objekt", else the program, with "*" while unsaved', async () => {
  const app = await openApp();
  try {
    const x = (n) => 'x'.repeat(n);
    const cases = [
      { project: { fileName: null, project: '', dirty: false }, title: 'MerkaloBilder' },
      { project: { fileName: null, project: '   ', dirty: true }, title: '*MerkaloBilder' },
      { project: { fileName: null, project: ' Wohnhaus Bergstraße ', dirty: false }, title: 'Wohnhaus Bergstraße – MerkaloBilder' },
      { project: { fileName: 'Bergstraße 12.merkalobilder', project: 'Wohnhaus', dirty: true }, title: '*Bergstraße 12 – MerkaloBilder' },
      { project: { fileName: 'alt.v1.json', project: 'Wohnhaus', dirty: false }, title: 'alt.v1 – MerkaloBilder' },
      { project: { fileName: '.merkalobilder', project: '', dirty: false }, title: '.merkalobilder – MerkaloBilder' },
      { project: { fileName: 'a\tb\nc\u0085.json', project: '', dirty: false }, title: 'abc – MerkaloBilder' },
      // The whole stays within the host's 200 characters, its end and "*" with it.
      { project: { fileName: x(250) + '.merkalobilder', project: '', dirty: true }, title: '*' + x(182) + '… – MerkaloBilder' },
      { project: { fileName: x(183) + '.merkalobilder', project: '', dirty: true }, title: '*' + x(183) + ' – MerkaloBilder' },
      { project: { fileName: '😀'.repeat(190), project: '', dirty: false }, title: '😀'.repeat(182) + '… – MerkaloBilder' },
    ];
    const titles = await app.page.evaluate(async (cases) => {
      const m = await import('./app.js');
      return cases.map((c) => m.windowTitle(c.project));
    }, cases);
    assert.deepEqual(titles, cases.map((c) => c.title));
    for (const title of titles) assert.ok(Array.from(title).length <= 200, title);
  } finally {
    await app.close();
  }
});

const title = (page) => page.evaluate(() => document.title);
const becomes = (page, expected) => page.waitForFunction((expected) => document.title === expected, expected);

test('in the plain browser the title follows changes, saving, undo and the current file', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.evaluate(async () => ((/** @type {any} */ (window)).app = await import('./app.js')));
    assert.equal(await title(page), 'MerkaloBilder');

    await page.fill('#project', 'Bergstraße 12');
    await becomes(page, '*Bergstraße 12 – MerkaloBilder');

    const downloaded = page.waitForEvent('download');
    await page.click('#save');
    await downloaded;
    await becomes(page, 'Bergstraße 12 – MerkaloBilder');

    // Taken back, the project differs from the saved one again.
    await page.evaluate(() => window.app.state.undo());
    await becomes(page, '*MerkaloBilder');
    await page.evaluate(() => window.app.setCurrentFileName('Baustelle 7.merkalobilder'));
    await becomes(page, '*Baustelle 7 – MerkaloBilder');
    await page.evaluate(() => window.app.state.redo());
    await becomes(page, 'Baustelle 7 – MerkaloBilder');
    await page.evaluate(() => window.app.setCurrentFileName(null));
    await becomes(page, 'Bergstraße 12 – MerkaloBilder');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

/** A stand-in host whose window_title answers slowly; the titles it got in `window.titles`. */
function slowTitleHost(refuse) {
  const w = /** @type {any} */ (window);
  w.titles = [];
  w.overlapped = false;
  let answering = false;
  w.merkaloHost = Object.freeze({
    async invoke(command, args) {
      if (command === 'recovery_status') return { kept: false, found: false };
      if (command !== 'window_title') return null;
      if (refuse) throw 'Der Vorgang „window_title“ ist nur im Hauptfenster erlaubt.';
      if (answering) w.overlapped = true;
      answering = true;
      w.titles.push(args.title);
      await new Promise((r) => setTimeout(r, 30));
      answering = false;
      return null;
    },
    async listen() {},
    async onCloseRequested() {},
    async destroy() {},
  });
}

test('in the program the host gets the title, one call after the other, the latest last', async (t) => {
  await t.test('a burst of typing', async () => {
    const app = await openApp();
    const { page } = app;
    try {
      await page.addInitScript(slowTitleHost, false);
      await page.evaluate(() => localStorage.clear());
      await page.reload();
      await page.waitForFunction(() => window.titles.at(-1) === 'MerkaloBilder');
      await page.locator('#project').pressSequentially('Haus am See', { delay: 5 });
      await becomes(page, '*Haus am See – MerkaloBilder');
      await page.waitForFunction(() => window.titles.at(-1) === document.title);
      assert.equal(await page.evaluate(() => window.overlapped), false, 'a call started before the one before had its answer');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  await t.test('a host that refuses it', async () => {
    const app = await openApp();
    const { page } = app;
    try {
      await page.addInitScript(slowTitleHost, true);
      await page.reload();
      await page.fill('#project', 'Haus am See');
      await becomes(page, '*Haus am See – MerkaloBilder');
      await page.fill('#project', 'Haus am Berg');
      await becomes(page, '*Haus am Berg – MerkaloBilder');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
