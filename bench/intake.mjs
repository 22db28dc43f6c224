// Benchmark: 100 photos of 12 megapixels (JPEG, made here by ImageMagick) taken in through the
// real photo picker in headless Chromium, beside ImageMagick making the same 760-px thumbnails
// (turned upright, WebP at quality 88) from the same files in the same run, one photo at a time.
// Prints time per photo and peak memory. Usage: node bench/intake.mjs [photos] (default 100).
import { mkdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { cachedPhotos, CONVERT, MiB } from './lib/photos.mjs';
import { watchBrowserMemory, measured } from './lib/memory.mjs';

const COUNT = Number(process.argv[2] ?? 100);
const DISTINCT = 10;
const W = 4000;
const H = 3000;
const cache = path.join(tmpdir(), `merkalo-bench-intake-${W}x${H}`);
const work = path.join(tmpdir(), `merkalo-bench-intake-run-${process.pid}`);

/**
 * Photo-like JPEGs: smooth colour fields with grain, capture dates, GPS; every third stored
 * sideways with orientation 6. Ten distinct files, each chosen several times under its own name.
 */
async function makePhotos() {
  const names = Array.from({ length: DISTINCT }, (_, i) => `foto-${String(i).padStart(2, '0')}.jpg`);
  const made = await cachedPhotos(cache, names, {
    size: (i) => (i % 3 === 2 ? [H, W] : [W, H]),
    tags: (i) => ['-n', `-Orientation=${i % 3 === 2 ? 6 : 1}`,
      `-DateTimeOriginal=2026:05:${String(i + 1).padStart(2, '0')} 10:00:00`, '-GPSLatitude=50.9', '-GPSLatitudeRef=N'],
  });
  // Each choice is its own file on disk, as a user's photos are.
  await mkdir(work, { recursive: true });
  const files = [];
  for (let i = 0; i < COUNT; i++) {
    const file = path.join(work, `bild-${String(i + 1).padStart(3, '0')}.jpg`);
    await writeFile(file, await readFile(made[i % DISTINCT]));
    files.push(file);
  }
  return files;
}

async function chromiumRun(files) {
  const app = await openApp();
  try {
    const { page } = app;
    await page.evaluate(async () => { /** @type {any} */ (window).app = await import('/app.js'); });
    // Count the peak from here on.
    const memory = await watchBrowserMemory();
    const t = performance.now();
    await page.setInputFiles('#photo-files', files);
    await page.waitForFunction(() => !(/** @type {any} */ (window).app.running), null, { timeout: 0, polling: 100 });
    const seconds = (performance.now() - t) / 1000;
    const { peak, after, treePeak } = await memory.stop();
    const result = await page.evaluate(() => {
      const { state } = /** @type {any} */ (window).app;
      const bar = document.getElementById('notification');
      return {
        photos: state.photos.length,
        thumbBytes: state.photos.reduce((s, p) => s + p.thumb.size, 0),
        thumbTypes: [...new Set(state.photos.map((p) => p.thumb.type))].join(', '),
        dated: state.photos.filter((p) => p.date).length,
        notice: bar && !bar.hidden ? document.getElementById('notification-text').textContent : '',
      };
    });
    if (result.photos !== files.length) throw new Error(`only ${result.photos} photos taken: ${result.notice}`);
    return { seconds, peak, base: memory.base, after, treePeak, ...result };
  } finally {
    await app.close();
  }
}

async function magickRun(files) {
  const outs = files.map((_, i) => path.join(work, `thumb-${String(i).padStart(3, '0')}.webp`));
  // The same work per photo: decode whole, turn upright, 760 px on the longer edge, WebP at 88.
  const r = await measured(files.map((f, i) => [CONVERT, f, '-auto-orient', '-resize', '760x760', '-quality', '88', outs[i]]));
  const bytes = (await Promise.all(outs.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
  return { ...r, thumbBytes: bytes };
}

async function main() {
  try {
    const files = await makePhotos();
    const total = (await Promise.all(files.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
    console.log(`${COUNT} photos of ${W} × ${H} (12 MP), ${(total / MiB).toFixed(0)} MiB of JPEG, every third stored sideways`);
    const c = await chromiumRun(files);
    const m = await magickRun(files);
    const row = (name, seconds, peak, thumbs, note) => console.log(
      `${name.padEnd(30)} ${((seconds / COUNT) * 1000).toFixed(0).padStart(6)} ms/photo ${seconds.toFixed(1).padStart(7)} s ${peak.toFixed(0).padStart(7)} MiB peak ${(thumbs / 1024).toFixed(0).padStart(6)} KiB thumbnails  ${note}`);
    row('Chromium (headless) addPhotos', c.seconds, c.peak, c.thumbBytes,
      `renderer peak RSS (${c.base.toFixed(0)} MiB before, ${c.after.toFixed(0)} MiB after; all Chromium processes (PSS) at most ${c.treePeak.toFixed(0)} MiB); ${c.photos} photos, ${c.dated} dated, thumbnails ${c.thumbTypes}`);
    row('ImageMagick convert', m.seconds, m.peak, m.thumbBytes, 'one process per photo, largest single process');
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
