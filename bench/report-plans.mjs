// Benchmark: the report of 100 photos of 12 megapixels at "standard", four per page, with three
// large plans (an A1 PDF and two images) on which every photo has its position, beside the same
// report without the plans, each built in headless Chromium on the program's page. The plans are
// taken in as "Plan hinzufügen …" does, and drawn for the report as "PDF erstellen" does (the PDF
// plan by pdf.js at the quality's largest photo size). Prints the seconds and peak memory of
// taking the plans in and of each report, and the file's size.
// Usage: node bench/report-plans.mjs [photos] (default 100).
import { existsSync } from 'node:fs';
import { mkdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { tempDir } from '../tests/fixtures/images.mjs';
import { exec, CONVERT, MiB } from './lib/photos.mjs';
import { watchBrowserMemory } from './lib/memory.mjs';
import { reportPhotos, reportRoutes, PHOTO_WIDTH, PHOTO_HEIGHT } from './lib/report-page.mjs';
import { a1PlanPdf, A1_WIDTH, A1_HEIGHT } from './lib/a1-plan.mjs';

const COUNT = Number(process.argv[2] ?? 100);
const work = path.join(tmpdir(), `merkalo-bench-run-${process.pid}`);

/** Three plans as exported or scanned: an A1 floor plan as PDF, a site photo, a tall section. */
const PLANS = Object.freeze([
  { name: 'Erdgeschoss', file: 'floor-a1.pdf', type: 'application/pdf', w: A1_WIDTH, h: A1_HEIGHT },
  { name: 'Lageplan', file: 'site-6000x4000.jpg', type: 'image/jpeg', w: 6000, h: 4000 },
  { name: 'Schnitt A–A', file: 'section-3500x5000.png', type: 'image/png', w: 3500, h: 5000 },
]);

/** The plans' files, made once (the images with ImageMagick) and kept beside the benchmark photos. */
async function planFiles() {
  const dir = path.join(tmpdir(), 'merkalo-bench-plans');
  await mkdir(dir, { recursive: true });
  const files = [];
  for (const plan of PLANS) {
    const file = path.join(dir, plan.file);
    files.push(file);
    if (existsSync(file)) continue;
    if (plan.type === 'application/pdf') {
      const cairo = tempDir('merkalo-bench-a1-');
      try {
        await writeFile(file, a1PlanPdf(cairo.dir).pdf);
      } finally {
        cairo.remove();
      }
      continue;
    }
    const { w, h } = plan;
    // Walls, grid lines and a shaded room on white; the site plan a smooth field with grain, as a
    // photo of the site. Within the plans' limit of 32 MiB.
    const drawing = plan.type === 'image/png'
      ? ['-size', `${w}x${h}`, 'xc:white', '-fill', 'none', '-stroke', '#222222', '-strokewidth', '18',
        '-draw', `rectangle ${w / 20},${h / 20} ${(19 * w) / 20},${(19 * h) / 20}`,
        ...Array.from({ length: 12 }, (_, i) => ['-draw', `line ${((i + 1) * w) / 13},${h / 20} ${((i + 1) * w) / 13},${(19 * h) / 20}`]).flat(),
        '-strokewidth', '4',
        ...Array.from({ length: 20 }, (_, i) => ['-draw', `line ${w / 20},${((i + 1) * h) / 21} ${(19 * w) / 20},${((i + 1) * h) / 21}`]).flat(),
        '-fill', '#e8e4da', '-stroke', 'none', '-draw', `rectangle ${w / 13},${h / 20} ${(3 * w) / 13},${h / 3}`]
      : ['-seed', '3', '-size', `${w / 8}x${h / 8}`, 'xc:', '+noise', 'Random', '-blur', '0x3', '-resize', `${w}x${h}!`, '-quality', '90'];
    await exec(CONVERT, [...drawing, file]);
  }
  return files;
}

/**
 * One report in a fresh page of the program: the photos, and with `withPlans` the plans taken in
 * with every photo placed on one of them in turn. Resolves to the time and the peak memory of
 * taking the plans in and of the report, and the report's length and pages.
 */
async function browserRun(files, plans, withPlans) {
  const out = path.join(work, withPlans ? 'with-plans.pdf' : 'without.pdf');
  await writeFile(out, '');
  const routes = {
    ...reportRoutes(files, () => out),
    '/plan': async (/** @type {any} */ req, /** @type {any} */ res) => {
      const i = Number(new URL(req.url, 'http://x').searchParams.get('i'));
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      res.end(await readFile(plans[i]));
    },
  };
  const app = await openApp({ path: 'program.html', routes });
  try {
    await app.page.evaluate(async ([count, described]) => {
      const w = /** @type {any} */ (window);
      w.app = await import('./app.js');
      w.pdf = await import('./pdf.js');
      const photos = [];
      for (let i = 0; i < count; i++) {
        const r = await fetch(`/photo?i=${i}`);
        photos.push({ blob: new Blob([await r.arrayBuffer()], { type: 'image/jpeg' }), caption: `Foto ${i + 1}: Übersicht`, date: '2026-12-14', marks: [] });
      }
      w.benchPhotos = photos;
      w.benchFiles = [];
      for (const [p, plan] of described.entries()) {
        const r = await fetch(`/plan?i=${p}`);
        w.benchFiles.push(new File([await r.arrayBuffer()], plan.file));
      }
    }, [files.length, PLANS]);

    // "Plan hinzufügen …": each file read and checked, the PDF's page drawn for the dialog.
    let taken = null;
    if (withPlans) {
      const memory = await watchBrowserMemory();
      const seconds = await app.page.evaluate(async ([count, described]) => {
        const w = /** @type {any} */ (window);
        const t = performance.now();
        const seconds = [];
        w.benchPlans = [];
        for (const [p, plan] of described.entries()) {
          const start = performance.now();
          const taken = await w.app.takePlan(w.benchFiles[p], w.benchFiles[p].name, { choosePage: async () => 1 });
          seconds.push((performance.now() - start) / 1000);
          const positions = [];
          for (let i = p; i < count; i += described.length) {
            const k = positions.length;
            positions.push({ number: i + 1, x: 0.1 + 0.8 * ((k * 0.37) % 1), y: 0.1 + 0.8 * ((k * 0.61) % 1), angle: (k * 47) % 360 });
          }
          w.benchPlans.push({ plan: taken, positions });
        }
        return [(performance.now() - t) / 1000, ...seconds];
      }, [files.length, PLANS]);
      taken = { seconds, ...(await memory.stop()) };
    }

    const memory = await watchBrowserMemory();
    const t = performance.now();
    const length = await app.page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const sink = (await import('/block-sink.js')).blockSink();
      const quality = 'standard';
      // As "PDF erstellen": each plan with positions drawn at the quality's largest photo size.
      const plans = [];
      for (const { plan, positions } of w.benchPlans ?? []) {
        plans.push({ name: plan.name, width: plan.width, height: plan.height, positions, raster: await w.app.planRaster(plan, w.pdf.planEdge(quality)) });
      }
      const n = await w.pdf.createPDF(
        { project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench', photos: w.benchPhotos, plans, perPage: 4, quality, index: true },
        sink.write,
      );
      await sink.flush();
      return n;
    });
    const seconds = (performance.now() - t) / 1000;
    const { peak, treePeak } = await memory.stop();
    await exec('qpdf', ['--check', out]);
    const { stdout } = await exec('pdfinfo', [out]);
    const pages = Number(/^Pages:\s+(\d+)$/m.exec(stdout)?.[1]);
    // The plan pages come first (no cover): their pictures' sizes as embedded.
    const images = withPlans ? (await exec('pdfimages', ['-list', '-f', '1', '-l', String(PLANS.length), out])).stdout : '';
    const planPictures = images.split('\n').slice(2).filter(Boolean).map((row) => row.trim().split(/\s+/).slice(3, 5).join(' × '));
    return { taken, seconds, peak, base: memory.base, treePeak, length, pages, planPictures };
  } finally {
    await app.close();
  }
}

/** @param {number} bytes */
const size = (bytes) => (bytes < MiB ? `${(bytes / 1024).toFixed(0)} KiB` : `${(bytes / MiB).toFixed(1)} MiB`);

async function main() {
  await mkdir(work, { recursive: true });
  try {
    const files = await reportPhotos(COUNT);
    const plans = await planFiles();
    const sizes = await Promise.all(plans.map((f) => stat(f)));
    console.log(`${COUNT} photos of ${PHOTO_WIDTH} × ${PHOTO_HEIGHT}, "standard", 4 per page, with the photo index`);
    console.log(`plans: ${PLANS.map((p, i) => `${p.name} ${p.w} × ${p.h} ${p.type === 'application/pdf' ? 'pt A1 PDF' : p.type.slice(6).toUpperCase()} ${size(sizes[i].size)}`).join(', ')}; every photo on one of them`);
    const without = await browserRun(files, plans, false);
    const withPlans = await browserRun(files, plans, true);
    const [all, ...each] = withPlans.taken.seconds;
    console.log(`taking the plans in: ${all.toFixed(1)} s (${PLANS.map((p, i) => `${p.name} ${each[i].toFixed(1)} s`).join(', ')}), ` +
      `renderer peak RSS ${withPlans.taken.peak.toFixed(0)} MiB (all Chromium processes together (PSS) at most ${withPlans.taken.treePeak.toFixed(0)} MiB)`);
    console.log(`${''.padEnd(22)} ${'time'.padStart(10)} ${'peak'.padStart(12)} ${'output'.padStart(11)}`);
    for (const [name, r] of [['without plans', without], ['with 3 plans', withPlans]]) {
      console.log(`${name.padEnd(22)} ${r.seconds.toFixed(1).padStart(8)} s ${r.peak.toFixed(0).padStart(8)} MiB ${(r.length / MiB).toFixed(1).padStart(7)} MiB PDF  ` +
        `${r.pages} pages; renderer peak RSS (at start ${r.base.toFixed(0)} MiB; all Chromium processes together (PSS) at most ${r.treePeak.toFixed(0)} MiB)`);
    }
    console.log(`the plans' pictures in the report: ${withPlans.planPictures.join(', ')} px`);
    console.log(`the plans add ${(withPlans.seconds - without.seconds).toFixed(1)} s and ${((withPlans.length - without.length) / MiB).toFixed(1)} MiB`);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
