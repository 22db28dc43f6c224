// Benchmark: the report of 100 photos of 12 megapixels at "standard", four per page, built in
// headless Chromium, beside ImageMagick doing the same image work (decode, turn upright, scale
// to 1600 px, JPEG at 86) on the same files in the same run, its JPEGs then joined into one PDF.
// Prints seconds and peak memory. Usage: node bench/report.mjs [photos] (default 100).
import { mkdir, readFile, rm, stat, writeFile, appendFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { Pdf, FILE_HEADER } from '../src/app/formats/pdf/writer.js';
import { exec, CONVERT, MiB } from './lib/photos.mjs';
import { watchBrowserMemory, measured } from './lib/memory.mjs';
import { reportPhotos, reportRoutes, PHOTO_WIDTH, PHOTO_HEIGHT } from './lib/report-page.mjs';

const COUNT = Number(process.argv[2] ?? 100);
const work = path.join(tmpdir(), `merkalo-bench-run-${process.pid}`);

async function browserRun(files) {
  const out = path.join(work, 'browser.pdf');
  await writeFile(out, '');
  const app = await openApp({ path: 'blank.html', routes: reportRoutes(files, () => out) });
  try {
    await app.page.evaluate(async (count) => {
      // @ts-ignore
      window.pdf = await import('./pdf.js');
      const marks = [
        { type: 'arrow', color: 'red', x1: 0.2, y1: 0.8, x2: 0.45, y2: 0.55 },
        { type: 'ellipse', color: 'yellow', x1: 0.5, y1: 0.3, x2: 0.8, y2: 0.6 },
        { type: 'rect', color: 'red', x1: 0.1, y1: 0.1, x2: 0.3, y2: 0.25 },
      ];
      const photos = [];
      for (let i = 0; i < count; i++) {
        const r = await fetch(`/photo?i=${i}`);
        photos.push({ blob: new Blob([await r.arrayBuffer()], { type: 'image/jpeg' }), caption: `Foto ${i + 1}: Übersicht`, date: '2026-12-14', marks });
      }
      // @ts-ignore
      window.benchPhotos = photos;
    }, files.length);

    // Start the peak count afresh now that the photos are loaded.
    const memory = await watchBrowserMemory();
    const t = performance.now();
    const length = await app.page.evaluate(async () => {
      const sink = (await import('/block-sink.js')).blockSink();
      // @ts-ignore
      const n = await window.pdf.createPDF(
        // @ts-ignore
        { project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench', photos: window.benchPhotos, perPage: 4, quality: 'standard' },
        sink.write,
      );
      await sink.flush();
      return n;
    });
    const seconds = (performance.now() - t) / 1000;
    const { peak, treePeak } = await memory.stop();
    return { seconds, peak, base: memory.base, treePeak, length, out };
  } finally {
    await app.close();
  }
}

/** Width and height from a JPEG's frame header. @param {Buffer} b */
function jpegSize(b) {
  let at = 2;
  while (at + 9 < b.length && b[at] === 0xff) {
    const marker = b[at + 1];
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) return [b.readUInt16BE(at + 7), b.readUInt16BE(at + 5)];
    at += 2 + b.readUInt16BE(at + 2);
  }
  throw new Error('no frame header');
}

async function magickRun(files) {
  const jpegs = files.map((_, i) => path.join(work, `im-${String(i).padStart(3, '0')}.jpg`));
  const out = path.join(work, 'imagemagick.pdf');
  // One process per photo: holding all decoded photos in one process would need gigabytes.
  const perPhoto = files.map((f, i) => [CONVERT, f, '-auto-orient', '-resize', '1600x1600>', '-strip', '-quality', '86', jpegs[i]]);
  const r = await measured(perPhoto);
  // Debian's ImageMagick policy forbids writing PDF, so the JPEGs go into one PDF, a page each,
  // through the same object writer, streamed to the file.
  const t = performance.now();
  await writeFile(out, '');
  const pdf = new Pdf((bytes) => appendFile(out, bytes));
  await pdf.write(FILE_HEADER);
  const tree = pdf.reserve();
  const kids = [];
  for (const f of jpegs) {
    const jpeg = await readFile(f);
    const [w, h] = jpegSize(jpeg);
    const image = await pdf.stream(`/Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`, new Uint8Array(jpeg));
    const scale = Math.min(595.276 / w, 841.89 / h);
    const contents = await pdf.stream('', `q ${(w * scale).toFixed(3)} 0 0 ${(h * scale).toFixed(3)} 0 0 cm /I Do Q`);
    const page = await pdf.add(`<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 595.276 841.89] /Resources << /XObject << /I ${image} 0 R >> >> /Contents ${contents} 0 R >>`);
    kids.push(`${page} 0 R`);
  }
  await pdf.put(tree, `<< /Type /Pages /Count ${kids.length} /Kids [${kids.join(' ')}] >>`);
  const length = await pdf.finish(await pdf.add(`<< /Type /Catalog /Pages ${tree} 0 R >>`));
  return { ...r, assemble: (performance.now() - t) / 1000, length, out };
}

async function check(file, photos) {
  await exec('qpdf', ['--check', file]);
  const { stdout } = await exec('pdfimages', ['-list', file]);
  const sizes = stdout.split('\n').slice(2).filter((l) => l.trim()).map((l) => l.trim().split(/\s+/).slice(3, 5).join('x'));
  if (sizes.length !== photos) throw new Error(`${file}: ${sizes.length} images`);
  return [...new Set(sizes)].join(', ');
}

async function main() {
  await mkdir(work, { recursive: true });
  try {
    const files = await reportPhotos(COUNT);
    const total = (await Promise.all(files.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
    console.log(`${COUNT} photos of ${PHOTO_WIDTH} × ${PHOTO_HEIGHT} (${(total / MiB).toFixed(0)} MiB of JPEG), "standard", 4 per page`);
    const b = await browserRun(files);
    const bSizes = await check(b.out, COUNT);
    const m = await magickRun(files);
    const mSizes = await check(m.out, COUNT);
    const row = (name, s, peak, size, note) =>
      console.log(`${name.padEnd(24)} ${s.toFixed(1).padStart(8)} s ${peak.toFixed(0).padStart(8)} MiB ${(size / MiB).toFixed(1).padStart(7)} MiB PDF  ${note}`);
    console.log(`${''.padEnd(24)} ${'time'.padStart(10)} ${'peak'.padStart(12)} ${'output'.padStart(11)}`);
    row('Chromium createPDF', b.seconds, b.peak, b.length, `renderer peak RSS (at start ${b.base.toFixed(0)} MiB; all Chromium processes together (PSS) at most ${b.treePeak.toFixed(0)} MiB); images ${bSizes}`);
    row('ImageMagick convert', m.seconds + m.assemble, m.peak, m.length, `largest single process; ${m.seconds.toFixed(1)} s convert + ${m.assemble.toFixed(1)} s joining the JPEGs into the PDF; images ${mSizes}`);
    console.log(`per photo: Chromium ${((b.seconds / COUNT) * 1000).toFixed(0)} ms, ImageMagick ${((m.seconds / COUNT) * 1000).toFixed(0)} ms`);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
