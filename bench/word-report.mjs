// Benchmark: the Word report of 100 photos of 12 megapixels at "standard", four per page, with
// the cover page and the photo index, built in headless Chromium beside the PDF report of the
// same photos in the same page. Prints seconds, the renderer's peak memory and the file sizes,
// and the page counts of both (the Word file's as LibreOffice lays it out).
// Usage: node bench/word-report.mjs [photos] (default 100).
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { serveWordWriter, convertWithLibreOffice, pageCount } from '../tests/browser/word-fixtures.mjs';
import { MiB } from './lib/photos.mjs';
import { watchBrowserMemory } from './lib/memory.mjs';
import { reportPhotos, reportRoutes, PHOTO_WIDTH, PHOTO_HEIGHT } from './lib/report-page.mjs';

const COUNT = Number(process.argv[2] ?? 100);
const work = path.join(tmpdir(), `merkalo-bench-word-${process.pid}`);

async function main() {
  await mkdir(work, { recursive: true });
  const files = await reportPhotos(COUNT);
  const outputs = { pdf: path.join(work, 'report.pdf'), docx: path.join(work, 'report.docx') };
  const app = await openApp({
    path: 'blank.html',
    routes: reportRoutes(files, (query) => outputs[/** @type {'pdf' | 'docx'} */ (query.get('kind'))]),
  });
  try {
    await serveWordWriter(app.page);
    await app.page.evaluate(async (count) => {
      // @ts-ignore
      window.pdf = await import('./pdf.js');
      // @ts-ignore
      window.word = await import('./word-report.js');
      const photos = [];
      for (let i = 0; i < count; i++) {
        // Marks of its own on every photo, so that no two report images are the same (the Word
        // file stores a picture that occurs twice once).
        const marks = [
          { type: 'arrow', color: 'red', x1: 0.2, y1: 0.8, x2: 0.45 + i / 1000, y2: 0.55 },
          { type: 'ellipse', color: 'yellow', x1: 0.5, y1: 0.3, x2: 0.8, y2: 0.6 },
          { type: 'redact', x1: 0.1, y1: 0.1, x2: 0.3, y2: 0.25 },
        ];
        const r = await fetch(`/photo?i=${i}`);
        photos.push({ blob: new Blob([await r.arrayBuffer()], { type: 'image/jpeg' }), caption: `Foto ${i + 1}: Übersicht der Fassade`, date: '2026-12-14', marks, name: `IMG_${i}.jpg` });
      }
      // @ts-ignore
      window.benchPhotos = photos;
    }, files.length);

    const rows = [];
    for (const kind of /** @type {const} */ (['pdf', 'docx'])) {
      await writeFile(outputs[kind], '');
      const memory = await watchBrowserMemory();
      const t = performance.now();
      const length = await app.page.evaluate(async (kind) => {
        const BLOCK = 16 * 1024 * 1024;
        let parts = [];
        let held = 0;
        const flush = async () => {
          if (!held) return;
          await fetch(`/block?kind=${kind}`, { method: 'POST', body: new Blob(parts) });
          parts = [];
          held = 0;
        };
        const write = async (/** @type {Uint8Array} */ bytes) => {
          parts.push(bytes.slice());
          held += bytes.length;
          if (held >= BLOCK) await flush();
        };
        const input = {
          // @ts-ignore
          project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench', photos: window.benchPhotos,
          perPage: 4, quality: 'standard', cover: true, index: true,
        };
        // @ts-ignore
        const n = kind === 'pdf' ? await window.pdf.createPDF(input, write) : await window.word.writeWordReport(input, write);
        await flush();
        return n;
      }, kind);
      const seconds = (performance.now() - t) / 1000;
      const { peak, treePeak } = await memory.stop();
      rows.push({ kind, seconds, peak, base: memory.base, treePeak, length });
    }
    const converted = path.join(work, 'report.lo.pdf');
    await writeFile(converted, await convertWithLibreOffice(outputs.docx));
    const pages = { pdf: await pageCount(outputs.pdf), docx: await pageCount(converted) };
    console.log(`${COUNT} photos of ${PHOTO_WIDTH} × ${PHOTO_HEIGHT}, "standard", 4 per page, cover page and photo index`);
    console.log(`${''.padEnd(22)} ${'time'.padStart(10)} ${'peak'.padStart(12)} ${'file'.padStart(11)} ${'pages'.padStart(6)}`);
    for (const r of rows) {
      console.log(`${(r.kind === 'pdf' ? 'Chromium createPDF' : 'Chromium Word report').padEnd(22)} ${r.seconds.toFixed(1).padStart(8)} s ${r.peak.toFixed(0).padStart(8)} MiB ${(r.length / MiB).toFixed(1).padStart(7)} MiB ${String(pages[r.kind]).padStart(6)}  renderer peak RSS (at start ${r.base.toFixed(0)} MiB; all Chromium processes (PSS) at most ${r.treePeak.toFixed(0)} MiB)`);
    }
    console.log(`Word file / PDF: ${(rows[1].length / rows[0].length).toFixed(2)} × the size, ${(rows[1].seconds / rows[0].seconds).toFixed(2)} × the time`);
  } finally {
    await app.close();
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
