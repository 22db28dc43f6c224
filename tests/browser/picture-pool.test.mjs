// The picture pool in headless Chromium: reports are the same bytes with one worker, four, or
// none; photos are judged and added in list order whatever the number of workers; and no worker
// ever holds more than one full-size decoded picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';
import { cat, be32, PNG_SIGNATURE, segment } from '../fixtures/exif-bytes.mjs';
import { openIntake, snapshot, payload } from '../fixtures/intake-page.mjs';

const MARKS = [
  { type: 'arrow', color: 'red', x1: 0.1, y1: 0.1, x2: 0.45, y2: 0.4 },
  { type: 'number', color: 'yellow', x1: 0.6, y1: 0.6, x2: 0.9, y2: 0.9 },
  { type: 'label', color: 'red', x1: 0.35, y1: 0.75, x2: 0.2, y2: 0.95, text: 'Riss – 3 mm' },
];

/** Waits until no task runs any more. */
const idle = (page) => page.waitForFunction(() => !(/** @type {any} */ (window).app.running) && !document.getElementById('busy')?.hasAttribute('open'));

/** Runs `id` and gives the bytes it offers as a download. */
async function downloaded(page, id) {
  const offered = page.waitForEvent('download');
  await page.click(`#${id}`);
  await idle(page);
  return readFile(await (await offered).path());
}

/** Opens the app with its module at hand and every worker's census collected; `prelude` runs
 * in each worker before the census and the real worker. */
async function openCounted(prelude = '') {
  // A worker that counts its live full-size decoded pictures (larger than a thumbnail, so the
  // engine probes on a pixel or two do not count) before it starts the real one; each count
  // travels on the worker's own port, ahead of the answer it belongs to.
  const census = `
    const create = self.createImageBitmap.bind(self);
    let live = 0, peak = 0, decodes = 0;
    const tell = () => self.postMessage({ census: { live, peak, decodes } });
    self.createImageBitmap = async (source, ...rest) => {
      const options = typeof rest[0] === 'object' ? rest[0] : typeof rest[4] === 'object' ? rest[4] : {};
      const full = source instanceof Blob && !options.resizeWidth && !options.resizeHeight;
      const bitmap = await create(source, ...rest);
      if (!full || Math.max(bitmap.width, bitmap.height) <= 760) return bitmap;
      decodes++;
      peak = Math.max(peak, ++live);
      const close = bitmap.close.bind(bitmap);
      let closed = false;
      bitmap.close = () => { if (!closed) { closed = true; live--; tell(); } close(); };
      tell();
      return bitmap;
    };
    self.addEventListener('message', () => queueMicrotask(tell));`;
  const js = (body) => (_req, res) => { res.writeHead(200, { 'Content-Type': 'text/javascript' }); res.end(body); };
  const app = await openApp({
    routes: {
      '/census.js': js(census),
      '/prelude.js': js(prelude),
      '/counted-worker.js': js("import './prelude.js';\nimport './census.js';\nimport './picture-worker.js';"),
    },
  });
  await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    w.app = await import('/app.js');
    w.census = [];
    const Real = Worker;
    w.Worker = class extends Real {
      constructor(url, options) {
        super(String(url).endsWith('/picture-worker.js') ? '/counted-worker.js' : url, options);
        const mine = { live: 0, peak: 0, decodes: 0 };
        w.census.push(mine);
        this.addEventListener('message', (e) => { if (e.data?.census) Object.assign(mine, e.data.census); });
      }
    };
  });
  return app;
}

test('the report is the same bytes with no worker, one or four; no worker holds two full-size pictures', async () => {
  const tmp = tempDir('merkalo-pool-');
  const app = await openCounted();
  try {
    const { page } = app;
    const files = [];
    for (const [i, [format, o]] of [['jpeg', 1], ['jpeg', 6], ['png', 5], ['webp', 8], ['jpeg', 3], ['png', 1], ['jpeg', 8]].entries()) {
      const ext = format === 'jpeg' ? 'jpg' : format;
      files.push(makeImage(tmp.dir, { name: `foto-${i + 1}.${ext}`, format, w: 1800, h: 1200, orientation: o, pixels: pattern(1800, 1200, { block: 9 + i }) }).file);
    }
    await page.evaluate(() => /** @type {any} */ (window).app.pictureWorkers(4));
    await page.setInputFiles('#photo-files', files);
    await idle(page);
    // Thumbnails are decoded at their size: taking the photos in made no full-size picture.
    const intake = await page.evaluate(() => /** @type {any} */ (window).census.map((c) => c.decodes));
    assert.ok(intake.length > 0 && intake.length <= 4, `workers: ${intake.length}`);
    assert.deepEqual(intake, intake.map(() => 0));
    await page.evaluate((marks) => {
      const { state } = /** @type {any} */ (window).app;
      state.photos[0].marks = marks;
      state.photos[3].marks = marks;
      state.photos[2].turn = 1;
    }, MARKS);

    const reports = {};
    for (const quality of ['standard', 'email']) {
      await page.selectOption('#quality', quality);
      for (const workers of [0, 1, 4]) {
        await page.evaluate((n) => /** @type {any} */ (window).app.pictureWorkers(n), workers);
        reports[`${quality}, ${workers} workers`] = await downloaded(page, 'pdf');
      }
    }
    const first = Object.values(reports)[0];
    for (const [label, bytes] of Object.entries(reports)) {
      const reference = label.startsWith('email') ? reports['email, 0 workers'] : first;
      assert.ok(bytes.equals(reference), `${label}: the same bytes as without workers`);
    }
    const census = await page.evaluate(() => /** @type {any} */ (window).census);
    const working = census.filter((c) => c.decodes > 0);
    assert.ok(working.length > 1, `several workers decoded: ${JSON.stringify(census)}`);
    for (const c of census) {
      assert.ok(c.peak <= 1, `a worker held ${c.peak} full-size pictures at once`);
      assert.equal(c.live, 0, 'every full-size picture closed');
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
    tmp.remove();
  }
});

test('photos are judged, added and named in list order with four workers as with none', async () => {
  const tmp = tempDir('merkalo-pool-order-');
  try {
    const good = [['jpeg', 6, 2400, 1600], ['png', 1, 900, 700], ['webp', 8, 1000, 600], ['jpeg', 1, 3000, 2000]].map(([format, o, w, h], i) => {
      const ext = format === 'jpeg' ? 'jpg' : format;
      const name = `foto-${i + 1}.${ext}`;
      return payload(name, readFileSync(makeImage(tmp.dir, { name, format, w, h, orientation: o, date: `2021:06:1${i} 08:30:00`, pixels: pattern(w, h, { block: 11 }) }).file));
    });
    const broken = payload('kaputt.jpg', cat([0xff, 0xd8], segment(0xc0, [8, 0, 10, 0, 10, 1, 1, 0x11, 0]), new Uint8Array(64).fill(0x55)));
    const huge = payload('riesig.png', cat(PNG_SIGNATURE, be32(13), 'IHDR', be32(20000), be32(20000), [8, 2, 0, 0, 0], be32(0), new Uint8Array(100)));
    const text = payload('notiz.jpg', Buffer.from('Nur ein Text, kein Bild, obwohl die Endung .jpg lautet.\n'));
    const mixed = [good[0], text, good[1], broken, good[2], huge, good[3]];
    const twelve = Array.from({ length: 12 }, (_, i) => ({ ...good[1], name: `reihe-${String(i + 1).padStart(2, '0')}.png` }));

    const outcome = async (workers, files, before = 0) => {
      const app = await openIntake();
      try {
        const { page } = app;
        await page.evaluate(async ([n, count, size]) => {
          const { app: m } = /** @type {any} */ (window);
          await m.pictureWorkers(n);
          // Photos already there: records only; intake reads their count and sizes.
          for (let i = 0; i < count; i++) m.state.photos.push({ blob: new Blob([new Uint8Array(size)]), thumb: null, date: '', caption: '', marks: [], tile: null });
        }, [workers, before, 1000]);
        await page.setInputFiles('#photo-files', files);
        await idle(page);
        const s = await snapshot(page);
        const thumbs = await page.evaluate(async () => {
          const out = [];
          for (const item of /** @type {any} */ (window).app.state.photos) {
            if (!item.thumb) continue;
            const digest = await crypto.subtle.digest('SHA-256', await item.thumb.arrayBuffer());
            out.push(Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join(''));
          }
          return out;
        });
        assert.deepEqual(app.errors, []);
        return { ...s, thumbs };
      } finally {
        await app.close();
      }
    };

    const alone = await outcome(0, mixed);
    assert.equal(alone.notice, '4 von 7 übernommen. notiz.jpg: Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild. Weitere ausgelassene Dateien: 2.');
    assert.deepEqual(alone.tiles.map((t) => t.number), ['01', '02', '03', '04']);
    assert.deepEqual(await outcome(4, mixed), alone);

    const full = await outcome(4, twelve, 495);
    assert.equal(full.photos.length, 500);
    assert.equal(full.notice, '5 von 12 übernommen. reihe-06.png: Höchstens 500 Fotos pro Projekt. Weitere ausgelassene Dateien: 6.');
    assert.equal(full.announcement, '5 Fotos hinzugefügt.');
  } finally {
    tmp.remove();
  }
});

test('a job a worker fails is done again on the page: its outcome, not the worker\'s, stands', async () => {
  const tmp = tempDir('merkalo-pool-failing-');
  // Workers that pass their own check but fail every photo's decode, as when short of memory.
  const app = await openCounted(`
    const create = self.createImageBitmap.bind(self);
    self.createImageBitmap = (source, ...rest) =>
      source instanceof Blob && source.size > 4096 ? Promise.reject(new DOMException('no memory', 'InvalidStateError')) : create(source, ...rest);`);
  try {
    const { page } = app;
    const files = [['jpeg', 6], ['png', 1], ['webp', 1]].map(([format, o], i) => {
      const ext = format === 'jpeg' ? 'jpg' : format;
      return makeImage(tmp.dir, { name: `foto-${i + 1}.${ext}`, format, w: 1200, h: 900, orientation: o, pixels: pattern(1200, 900, { block: 7 + i }) }).file;
    });
    await page.evaluate(() => /** @type {any} */ (window).app.pictureWorkers(2));
    await page.setInputFiles('#photo-files', files);
    await idle(page);
    const taken = await page.evaluate(() => ({
      photos: /** @type {any} */ (window).app.state.photos.length,
      notice: document.getElementById('notification-text')?.textContent ?? '',
    }));
    assert.deepEqual(taken, { photos: 3, notice: '' });
    const failing = await downloaded(page, 'pdf');
    await page.evaluate(() => /** @type {any} */ (window).app.pictureWorkers(0));
    assert.ok(failing.equals(await downloaded(page, 'pdf')), 'the same report as without workers');
    assert.ok((await page.evaluate(() => /** @type {any} */ (window).census.length)) > 0, 'workers were started');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
    tmp.remove();
  }
});
