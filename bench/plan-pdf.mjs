// Benchmark: an A1 floor plan (841 × 594 mm, the PDF of lib/a1-plan.mjs: walls, doors, room
// labels and dimension lines, its fonts embedded by cairo) taken in as a plan in headless
// Chromium (pdf.js in its worker, the page drawn at the picture's 2400 px), and drawn again for
// the report at 2400 px, beside poppler's pdftoppm drawing the same page at the same size. Prints
// times and peak memory. Usage: node bench/plan-pdf.mjs [runs] (default 3).
import { readFileSync, writeFileSync } from 'node:fs';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { tempDir } from '../tests/fixtures/images.mjs';
import { a1PlanPdf, A1_WIDTH as W, A1_HEIGHT as H } from './lib/a1-plan.mjs';
import { watchBrowserMemory, measured } from './lib/memory.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const EDGE = 2400;

async function chromiumRuns(pdf) {
  const app = await openApp();
  try {
    const { page } = app;
    await page.evaluate(async (b64) => {
      const w = /** @type {any} */ (window);
      w.app = await import('/app.js');
      w.file = new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'A1-Grundriss.pdf');
    }, pdf.toString('base64'));
    const runs = [];
    for (let i = 0; i < RUNS; i++) {
      const memory = await watchBrowserMemory();
      const r = await page.evaluate(async (edge) => {
        const w = /** @type {any} */ (window);
        let t = performance.now();
        const plan = await w.app.takePlan(w.file, w.file.name, { choosePage: async () => 1 });
        const take = performance.now() - t;
        t = performance.now();
        const raster = await w.app.planRaster(plan, edge);
        const report = performance.now() - t;
        return { take, report, width: plan.width, height: plan.height, picture: plan.picture.size, raster: raster.size };
      }, EDGE);
      runs.push({ ...r, ...(await memory.stop()), base: memory.base });
    }
    return runs;
  } finally {
    await app.close();
  }
}

async function main() {
  const tmp = tempDir('merkalo-bench-plan-');
  try {
    const { pdf, rooms } = a1PlanPdf(tmp.dir);
    console.log(`A1 plan ${W} × ${H} pt, ${rooms} rooms, ${(pdf.length / 1024).toFixed(0)} KiB of PDF; picture and report drawing at ${EDGE} px`);
    const runs = await chromiumRuns(pdf);
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
    const first = runs[0];
    console.log(`plan ${first.width.toFixed(1)} × ${first.height.toFixed(1)} pt, picture ${kib(first.picture)} PNG, report drawing ${kib(first.raster)} PNG`);
    console.log(`${'Chromium (headless) takePlan'.padEnd(34)} ${median(runs.map((r) => r.take)).toFixed(0).padStart(6)} ms median of ${RUNS} (${runs.map((r) => r.take.toFixed(0)).join(', ')})`);
    console.log(`${'Chromium (headless) planRaster'.padEnd(34)} ${median(runs.map((r) => r.report)).toFixed(0).padStart(6)} ms median of ${RUNS} (${runs.map((r) => r.report.toFixed(0)).join(', ')})`);
    console.log(`${'  memory'.padEnd(34)} ${Math.max(...runs.map((r) => r.peak)).toFixed(0).padStart(6)} MiB renderer peak RSS (${first.base.toFixed(0)} MiB before; all Chromium processes (PSS) at most ${Math.max(...runs.map((r) => r.treePeak)).toFixed(0)} MiB)`);
    const file = `${tmp.dir}/a1.pdf`;
    writeFileSync(file, pdf);
    const poppler = [];
    for (let i = 0; i < RUNS; i++) poppler.push(await measured([['pdftoppm', '-png', '-singlefile', '-scale-to', String(EDGE), file, `${tmp.dir}/poppler`]]));
    const size = readFileSync(`${tmp.dir}/poppler.png`).length;
    console.log(`${'pdftoppm -scale-to 2400 (poppler)'.padEnd(34)} ${median(poppler.map((r) => r.seconds * 1000)).toFixed(0).padStart(6)} ms median of ${RUNS}, ${Math.max(...poppler.map((r) => r.peak)).toFixed(0)} MiB peak, ${kib(size)} PNG`);
  } finally {
    tmp.remove();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
