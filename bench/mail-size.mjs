// Benchmark: the report of 100 photos of 12 megapixels with the quality "E-Mail (höchstens 10 MB)",
// cover page and photo index on, built in headless Chromium. Prints the file's size against the
// limit, the level chosen (longest image side), seconds and the browser's peak memory.
// Usage: node bench/mail-size.mjs [photos] [--noise] (default 100; with --noise the photos are
// grey noise at JPEG quality 95, each a different one, the hardest case for the size search).
import { mkdir, readFile, rm, writeFile, appendFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { cachedPhotos, exec, CONVERT } from './lib/photos.mjs';
import { watchBrowserMemory } from './lib/memory.mjs';
import { blockSinkRoute } from './lib/report-page.mjs';

const NOISE = process.argv.includes('--noise');
const COUNT = Number(process.argv.slice(2).find((a) => !a.startsWith('--')) ?? 100);
const DISTINCT = NOISE ? COUNT : 10;
const W = 4000;
const H = 3000;
const photoDir = path.join(tmpdir(), NOISE ? `merkalo-bench-noise-${W}x${H}` : `merkalo-bench-${W}x${H}`);
const work = path.join(tmpdir(), `merkalo-bench-mail-${process.pid}`);

await mkdir(work, { recursive: true });
const names = Array.from({ length: DISTINCT }, (_, i) => `photo-${String(i).padStart(2, '0')}.jpg`);
const made = NOISE
  ? await noisePhotos(photoDir, names)
  : await cachedPhotos(photoDir, names, {
    size: () => [W, H],
    tags: (i) => ['-DateTimeOriginal=2026:12:14 09:30:00', `-Orientation=${i % 3 === 2 ? 6 : 1}`, '-n'],
  });
const files = Array.from({ length: COUNT }, (_, i) => made[i % DISTINCT]);

/**
 * Grey noise photos of W × H, made once into `dir`.
 * @param {string} dir
 * @param {string[]} list
 */
async function noisePhotos(dir, list) {
  await mkdir(dir, { recursive: true });
  return Promise.all(list.map(async (name, i) => {
    const file = path.join(dir, name);
    if (!existsSync(file)) {
      await exec(CONVERT, ['-seed', String(i + 1), '-size', `${W}x${H}`, 'xc:gray', '+noise', 'Random', '-quality', '95', file]);
    }
    return file;
  }));
}
const out = path.join(work, 'mail.pdf');
await writeFile(out, '');
const blank = (_req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end('<!doctype html><meta charset="utf-8"><title>Bench</title>');
};
const photo = async (req, res) => {
  const i = Number(new URL(req.url, 'http://x').searchParams.get('i'));
  res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
  res.end(await readFile(files[i]));
};
const block = async (req, res) => {
  for await (const c of req) await appendFile(out, c);
  res.writeHead(204);
  res.end();
};
const app = await openApp({ path: 'blank.html', routes: { '/blank.html': blank, '/photo': photo, '/block-sink.js': blockSinkRoute, '/block': block } });
try {
  app.page.setDefaultTimeout(0);
  await app.page.evaluate(async (count) => {
    // @ts-ignore
    window.pdf = await import('./pdf.js');
    const photos = [];
    for (let i = 0; i < count; i++) {
      const r = await fetch(`/photo?i=${i}`);
      photos.push({ blob: new Blob([await r.arrayBuffer()], { type: 'image/jpeg' }), caption: `Foto ${i + 1}: Übersicht`, date: '2026-12-14', marks: [], turn: 0, name: `IMG_${i}.JPG` });
    }
    // @ts-ignore
    window.benchPhotos = photos;
  }, files.length);
  const memory = await watchBrowserMemory();
  const t = performance.now();
  const length = await app.page.evaluate(async () => {
    const sink = (await import('/block-sink.js')).blockSink();
    // @ts-ignore
    const n = await window.pdf.createPDF(
      // @ts-ignore
      { project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench', photos: window.benchPhotos, perPage: 4, quality: 'email', cover: true, index: true },
      sink.write,
    );
    await sink.flush();
    return n;
  });
  const seconds = (performance.now() - t) / 1000;
  const { peak, treePeak } = await memory.stop();
  const { stdout } = await exec('pdfimages', ['-list', out]);
  const widths = new Set(stdout.trim().split('\n').slice(2).map((l) => Math.max(Number(l.trim().split(/\s+/)[3]), Number(l.trim().split(/\s+/)[4]))));
  console.log(`${COUNT} ${NOISE ? 'noisy ' : ''}photos of ${W} × ${H}, "E-Mail", cover page and index`);
  console.log(`  file: ${length} bytes (limit 10000000: ${length <= 10000000 ? 'kept' : 'exceeded'})`);
  console.log(`  longest image sides in the file: ${[...widths].join(', ')} px`);
  console.log(`  time: ${seconds.toFixed(1)} s (measuring and writing), peak memory: renderer ${peak.toFixed(0)} MiB, browser ${treePeak.toFixed(0)} MiB`);
} finally {
  await app.close();
  await rm(work, { recursive: true, force: true });
}
