// A photo whose decoding fails is called damaged only when the engine had room to read it: with
// the memory for data full it is the full memory that is named, and where a closed project's
// photos are still to come back, the intake waits for them and takes the photo. The engine's
// memory is played by the page: a decoding refused, and new data unreadable for a while.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { convert, tempDir } from '../fixtures/images.mjs';
import { plainPng, writeProject } from '../fixtures/large-files.mjs';
import { openIntake, idle, snapshot } from '../fixtures/intake-page.mjs';
import { browserPerApp } from './lib/browser.mjs';
import { taskRun } from './lib/waits.mjs';

// The engine's memory for data belongs to the whole Chromium: each test starts one of its own.
browserPerApp();

const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';
const UNREADABLE = 'Bild beschädigt oder nicht lesbar.';
const MiB = 1024 * 1024;

let tmp;
const file = (name) => path.join(tmp.dir, name);

before(() => {
  tmp = tempDir('merkalo-decode-memory-');
  convert(['-seed', '5', '-size', '400x300', 'plasma:', '-quality', '85', file('foto.jpg')]);
  writeProject(file('gross.merkalobilder'), plainPng(24, 16), [30 * MiB, 30 * MiB, 30 * MiB]);
});

after(() => tmp?.remove());

/**
 * In the page: the next `failures` decodings of a Blob fail; where `fullFor` is given, each
 * failure fills the memory, so that no new data can be read back for `fullFor` ms (-1: for good).
 */
async function playMemory(page, failures, fullFor) {
  await page.evaluate(({ failures, fullFor }) => {
    const w = /** @type {any} */ (window);
    const fake = { failures, full: false };
    const later = w.setTimeout.bind(w);
    const decode = w.createImageBitmap;
    w.createImageBitmap = (source, ...rest) => {
      if (!(source instanceof Blob) || fake.failures <= 0) return decode(source, ...rest);
      fake.failures--;
      if (fullFor !== undefined) {
        fake.full = true;
        if (fullFor >= 0) later(() => (fake.full = false), fullFor);
      }
      return Promise.reject(new DOMException('The source image could not be decoded.', 'InvalidStateError'));
    };
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      return fake.full ? Promise.reject(new DOMException('The requested file could not be read.', 'NotReadableError')) : read.call(this);
    };
  }, { failures, fullFor });
}

/**
 * In the page, from now on: every timer of a quarter second or more that is set, as a wait for
 * the memory would set (the busy dialog's short repeat of its messages is below).
 */
async function noteWaits(page) {
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.waits = [];
    const set = w.setTimeout.bind(w);
    w.setTimeout = (handler, ms, ...rest) => {
      if (ms >= 250) w.waits.push(ms);
      return set(handler, ms, ...rest);
    };
  });
}

const cases = [
  { name: 'one failed decoding with room to spare is tried again and the photo taken', failures: 1, taken: true },
  { name: 'a photo that never decodes, with room to spare, is damaged', failures: 99, notice: UNREADABLE },
  { name: 'a full memory that nothing closed can free is named at once', failures: 1, fullFor: -1, notice: MEMORY_FULL },
  { name: 'a memory full for a moment, with nothing closed, is still named', failures: 1, fullFor: 2000, notice: MEMORY_FULL },
  { name: 'after "Neu" the intake waits for the closed photos\' memory and takes the photo', failures: 1, fullFor: 2000, closed: true, taken: true },
];

for (const c of cases) {
  test(c.name, async () => {
    const app = await openIntake();
    try {
      const { page } = app;
      if (c.closed) {
        await taskRun(page, () => page.setInputFiles('#project-file', file('gross.merkalobilder')));
        assert.equal((await snapshot(page)).photos.length, 3);
        await page.click('#new');
        await idle(page);
      }
      await playMemory(page, c.failures, c.fullFor);
      await noteWaits(page);
      const started = Date.now();
      await taskRun(page, () => page.setInputFiles('#photo-files', file('foto.jpg')));
      const s = await snapshot(page);
      if (c.taken) {
        assert.equal(s.notice, null);
        assert.equal(s.photos.length, 1);
        assert.equal(s.notice, null);
        if (c.fullFor) assert.ok(Date.now() - started >= c.fullFor, 'the intake waited for the memory');
      } else {
        assert.equal(s.photos.length, 0);
        assert.equal(s.notice, `0 von 1 übernommen. foto.jpg: ${c.notice}`);
        assert.deepEqual(await page.evaluate(() => (/** @type {any} */ (window)).waits), [], 'nothing to wait for');
      }
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}
