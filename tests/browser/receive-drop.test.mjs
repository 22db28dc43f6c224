// The interface's side of the host's drop relay, against a stand-in host injected before the
// page's scripts: "foto-drop" events arrive, files are fetched with drop_read one at a time.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { idle, snapshot } from '../fixtures/intake-page.mjs';

const NO_RELAY = 'Dateiablage nicht verfügbar. Bitte verwenden Sie „Fotos hinzufügen“.';
const DROP_AGAIN = 'Bitte legen Sie die Bilder nach Abschluss des Vorgangs erneut ab.';

// The stand-in bridge. Every drop_read is recorded with the busy text and how many calls were
// outstanding; `__host.answer(args)` decides the outcome (by default the text "Nicht verfügbar.").
function standInHost() {
  const state = {
    calls: [],
    outstanding: 0,
    listeners: {},
    answer: () => Promise.reject('Nicht verfügbar.'),
  };
  /** @type {any} */ (window).__host = state;
  const refuse = location.search === '?refuse';
  /** @type {any} */ (window).merkaloHost = Object.freeze({
    async invoke(command, args) {
      // This host keeps no recovery copy (as a second instance), and no file for a save to copy.
      if (command === 'recovery_status') return { kept: false, found: false };
      if (command === 'chosen_files') return null;
      // The window's title is the frame's, not part of reading files.
      if (command === 'window_title') return null;
      state.outstanding += 1;
      state.calls.push({ command, args, outstanding: state.outstanding, busy: document.getElementById('busy-text')?.textContent });
      try {
        await new Promise((r) => setTimeout(r, 10));
        return await state.answer(args);
      } finally {
        state.outstanding -= 1;
      }
    },
    async listen(event, handler) {
      if (refuse) throw new Error('Der Vorgang „event_listen“ ist nicht erlaubt.');
      state.listeners[event] = handler;
    },
    async onCloseRequested() {},
    async destroy() {},
  });
}

let tmp;
let images;
let app;
/** @type {import('playwright-core').Page} */
let page;

before(async () => {
  tmp = tempDir();
  const b64 = (o) => readFileSync(makeImage(tmp.dir, o).file).toString('base64');
  images = {
    jpeg: b64({ name: 'a.jpg', format: 'jpeg', w: 48, h: 32 }),
    png: b64({ name: 'b.png', format: 'png', w: 40, h: 30 }),
    webp: b64({ name: 'c.webp', format: 'webp', w: 24, h: 16 }),
  };
  app = await openApp();
  page = app.page;
  await app.context.addInitScript(standInHost);
});

after(async () => {
  await app?.close();
  tmp?.remove();
});

async function load() {
  await page.goto(`${app.server.url}/index.html`);
  await page.evaluate(async () => {
    /** @type {any} */ (window).app = await import('/app.js');
  });
  await page.waitForFunction(() => typeof (/** @type {any} */ (window).__host.listeners['foto-drop']) === 'function');
}

beforeEach(() => load());

/** Delivers a "foto-drop" event with `payload` as the host's bridge does. */
const deliver = (payload) =>
  page.evaluate((payload) => /** @type {any} */ (window).__host.listeners['foto-drop']({ event: 'foto-drop', payload }), payload);

const calls = () => page.evaluate(() => /** @type {any} */ (window).__host.calls);

test('subscribes at start; a refused subscription says how to add photos instead', async () => {
  assert.equal((await snapshot(page)).notice, null);
  await page.goto(`${app.server.url}/index.html?refuse`);
  await page.waitForFunction(() => !document.getElementById('notification').hidden);
  assert.equal(await page.textContent('#notification-text'), NO_RELAY);
  assert.deepEqual(await page.evaluate(() => Object.keys(/** @type {any} */ (window).__host.listeners)), []);
});

test('malformed events are ignored without a message', async () => {
  const payloads = [
    [5, []], [5], ['5', ['a.jpg']], [1.5, ['a.jpg']], [5, 'a.jpg'], [5, ['a.jpg'], 'b.jpg'], null, 'a.jpg', {},
  ];
  for (const payload of payloads) {
    await deliver(payload);
    await page.waitForTimeout(30);
    const s = await snapshot(page);
    assert.equal(s.notice, null, JSON.stringify(payload));
    assert.equal(await page.evaluate(() => document.getElementById('busy').open), false, JSON.stringify(payload));
  }
  assert.deepEqual(await calls(), []);
});

test('a drop while a task runs or a dialog is open only asks to drop again', async () => {
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.app.run('Projekt öffnen …', () => new Promise((resolve) => { w.finish = resolve; }));
  });
  await deliver([5, ['a.jpg', 'b.jpg']]);
  assert.equal((await snapshot(page)).notice, DROP_AGAIN);
  await page.evaluate(() => /** @type {any} */ (window).finish());
  await idle(page);

  await page.click('#about');
  await deliver([6, ['a.jpg']]);
  assert.equal((await snapshot(page)).notice, DROP_AGAIN);
  assert.deepEqual(await calls(), []);
  assert.equal((await snapshot(page)).photos.length, 0);
});

test('a host that has nothing: both files read in turn, none added, the summary names the first', async () => {
  // The page saw the drag arrive; the drop itself went to the host.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.setData('text/uri-list', 'file:///home/nutzer/a.jpg');
    document.querySelector('main').dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: transfer }));
  });
  assert.equal((await snapshot(page)).overlay, true);
  await deliver([5, ['a.jpg', 'b.jpg']]);
  assert.equal((await snapshot(page)).overlay, false);
  await idle(page);
  assert.deepEqual(await calls(), [0, 1].map((index) => ({
    command: 'drop_read', args: { batch: 5, index }, outstanding: 1, busy: 'Fotos hinzufügen …',
  })));
  const s = await snapshot(page);
  assert.equal(s.photos.length, 0);
  assert.equal(s.notice, '0 von 2 übernommen. a.jpg: Nicht verfügbar. Weitere ausgelassene Dateien: 1.');
});

test('failed reads: a text is cut to 300 characters, anything else is "Bild nicht lesbar."', async () => {
  const cases = [
    { answer: 'text', reason: 'E'.repeat(300) },
    { answer: 'error', reason: 'Bild nicht lesbar.' },
    { answer: 'json', reason: 'Bild nicht lesbar.' },
  ];
  for (const [batch, c] of cases.entries()) {
    await page.evaluate((kind) => {
      /** @type {any} */ (window).__host.answer = () => {
        if (kind === 'text') return Promise.reject('E'.repeat(400));
        if (kind === 'error') return Promise.reject(new Error('Keine Verbindung zum Programm.'));
        return Promise.resolve({ bytes: [1, 2, 3] });
      };
    }, c.answer);
    await deliver([batch, ['foto.jpg']]);
    await idle(page);
    assert.equal((await snapshot(page)).notice, `0 von 1 übernommen. foto.jpg: ${c.reason}`, c.answer);
  }
});

test('labels come from the extension; intake takes the type from the content', async () => {
  const drop = [
    ['foto', 'jpeg', 'image/jpeg'],
    ['b.JPEG', 'jpeg', 'image/jpeg'],
    ['scan.tif', 'jpeg', 'image/jpeg'],
    ['c.PNG', 'png', 'image/png'],
    ['d.WebP', 'webp', 'image/webp'],
    ['falsch.jpg', 'png', 'image/jpeg'],
  ];
  await page.evaluate(({ drop, images }) => {
    const w = /** @type {any} */ (window);
    const bytes = (b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    w.__host.answer = ({ index }) => Promise.resolve(bytes(images[drop[index][1]]));
    // The labels the relay gives the bytes it received.
    w.__labels = [];
    const RealBlob = Blob;
    w.Blob = class extends RealBlob {
      constructor(parts, options) {
        super(parts, options);
        if (parts?.[0] instanceof Uint8Array) w.__labels.push(options?.type);
      }
    };
  }, { drop, images });
  await deliver([9, drop.map(([name]) => name)]);
  await idle(page);
  assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__labels), drop.map(([, , label]) => label));
  const s = await snapshot(page);
  assert.equal(s.notice, null);
  assert.deepEqual(s.photos.map((p) => p.type), ['image/jpeg', 'image/jpeg', 'image/jpeg', 'image/png', 'image/webp', 'image/png']);
  assert.equal(s.tiles.length, 6);
  assert.equal(s.announcement, '6 Fotos hinzugefügt.');
});
