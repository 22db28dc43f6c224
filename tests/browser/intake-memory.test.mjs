// Headless Chromium keeps 2 GiB of data in memory once the page has taken a photo in (500 MiB
// before it has sized its memory): photos beyond that are refused with that reason, never as
// damaged, and a small photo that still fits goes in. Most of the 2 GiB is taken by other Blobs
// first, as the project's own limit would stop photos before the engine's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { writeFileSync } from 'node:fs';
import { convert, tempDir, readBytes } from '../fixtures/images.mjs';
import { openIntake, idle, snapshot, occupyMemory } from '../fixtures/intake-page.mjs';
import { browserPerApp } from './lib/browser.mjs';

// The engine's memory for data belongs to the whole Chromium: each test starts one of its own.
browserPerApp();

const MEMORY_FULL = 'Der Browser kann keine weiteren Bilddaten im Speicher halten.';
const MiB = 1024 * 1024;
const BIG = 30 * MiB;
const COUNT = 19;

let tmp;
/** @type {string[]} */
const files = [];

before(() => {
  tmp = tempDir('merkalo-memory-');
  const small = path.join(tmp.dir, 'klein.jpg');
  convert(['-seed', '3', '-size', '400x300', 'plasma:', '-quality', '85', small]);
  const jpeg = readBytes(small);
  // A complete JPEG with data behind its end, as motion photos carry, each one distinct.
  for (let i = 0; i < COUNT; i++) {
    const bytes = Buffer.alloc(BIG);
    bytes.set(jpeg);
    bytes.writeUInt32BE(i + 1, BIG - 4);
    const file = path.join(tmp.dir, `gross-${String(i + 1).padStart(2, '0')}.jpg`);
    writeFileSync(file, bytes);
    files.push(file);
  }
  files.push(small);
});

after(() => tmp?.remove());

test('beyond the engine\'s memory for picture bytes the reason is named and what fits is taken', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    await page.setInputFiles('#photo-files', [files.at(-1)]);
    await idle(page);
    // 1.5 GiB only fit once the first photo has had the engine size its memory.
    await occupyMemory(page, 1536);
    await page.setInputFiles('#photo-files', files);
    await idle(page);
    const s = await snapshot(page);
    const big = s.photos.filter((p) => p.size === BIG).length;
    assert.ok(big >= 8 && big < COUNT, `some but not all large photos fit (${big})`);
    assert.equal(s.photos.at(-1).size, readBytes(files.at(-1)).length, 'the small photo behind them is taken');
    const taken = s.photos.length - 1;
    const refused = files.length - taken;
    const first = `gross-${String(big + 1).padStart(2, '0')}.jpg`;
    const more = refused > 1 ? ` Weitere ausgelassene Dateien: ${refused - 1}.` : '';
    assert.equal(s.notice, `${taken} von ${files.length} übernommen. ${first}: ${MEMORY_FULL}${more}`);
    // Every photo taken is whole: its bytes and its thumbnail can be read back.
    const unreadable = await page.evaluate(async () => {
      const bad = [];
      for (const [i, item] of (/** @type {any} */ (window)).app.state.photos.entries()) {
        for (const blob of [item.blob, item.thumb]) {
          try { await blob.slice(blob.size - 1).arrayBuffer(); } catch { bad.push(i); }
        }
      }
      return bad;
    });
    assert.deepEqual(unreadable, []);
    assert.deepEqual(s.photos.map((p) => p.thumb), s.photos.map(() => [400, 300]));
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
