// Saving without the host near the browser's memory for data (2 GiB in headless Chromium once
// it has sized it, 500 MiB before): the photos go into the download as they are, so a project
// of 300 MiB is saved whole; a download the browser cannot hold is refused with that reason,
// never started.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { readFile, writeFile } from 'node:fs/promises';
import { convert, tempDir, readBytes } from '../fixtures/images.mjs';
import { openIntake, idle, occupyMemory } from '../fixtures/intake-page.mjs';
import { browserPerApp } from './lib/browser.mjs';

// The engine's memory for data belongs to the whole Chromium: each test starts one of its own.
browserPerApp();

const NOT_HELD = 'Datei nicht gespeichert. Der Browser kann sie nicht im Speicher halten.';
const MiB = 1024 * 1024;
const BIG = 30 * MiB;
const COUNT = 10;
const END = Buffer.from('\nMerkaloBilder.\n');

let tmp;
/** @type {string[]} */
const files = [];

before(async () => {
  tmp = tempDir('merkalo-save-memory-');
  const small = path.join(tmp.dir, 'klein.jpg');
  convert(['-seed', '5', '-size', '400x300', 'plasma:', '-quality', '85', small]);
  const jpeg = readBytes(small);
  // A complete JPEG with distinct data behind its end, as motion photos carry.
  for (let i = 0; i < COUNT; i++) {
    const bytes = Buffer.alloc(BIG, i + 1);
    bytes.set(jpeg);
    const file = path.join(tmp.dir, `gross-${String(i + 1).padStart(2, '0')}.jpg`);
    await writeFile(file, bytes);
    files.push(file);
  }
});

after(() => tmp?.remove());

test('a project of 300 MiB of photos is saved whole as a download, each photo at its place', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    await page.setInputFiles('#photo-files', files);
    await idle(page);
    assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.state.photos.length), COUNT);
    const download = page.waitForEvent('download');
    await page.click('#save');
    await idle(page);
    const saved = await readFile(await (await download).path());

    const length = saved.readUInt32LE(16);
    const manifest = JSON.parse(saved.subarray(20, 20 + length).toString('utf8'));
    let at = 20 + length;
    for (const [i, file] of files.entries()) {
      const size = manifest.photos[i].size;
      assert.ok(saved.subarray(at, at + size).equals(readBytes(file)), `photo ${i + 1}`);
      at += size;
    }
    assert.ok(saved.subarray(at).equals(END), 'the end marker follows the last photo');
    assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.state.dirty), false);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a download beyond the browser\'s memory is not started and says why', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    let downloads = 0;
    page.on('download', () => (downloads += 1));
    await page.setInputFiles('#photo-files', [files[0]]);
    await idle(page);
    await occupyMemory(page, 1536);
    // 640 MiB made by the producer itself, as a large report's pages are.
    const failure = await page.evaluate(async () => {
      const { writeTo } = /** @type {any} */ (window).app;
      try {
        await writeTo('pdf', async (/** @type {(b: Uint8Array) => Promise<void>} */ write) => {
          const block = new Uint8Array(16 * 1024 * 1024);
          for (let i = 0; i < 40; i++) {
            block.fill(i);
            await write(block);
          }
        });
        return null;
      } catch (error) {
        return /** @type {Error} */ (error).message;
      }
    });
    assert.equal(failure, NOT_HELD);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(downloads, 0);
  } finally {
    await app.close();
  }
});
