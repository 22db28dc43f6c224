// Shared pieces of the Word report tests: the report page with the Word writer loaded beside
// the pdf script, and the outside readers of what it writes (python-docx, LibreOffice, poppler).
import * as esbuild from 'esbuild';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openReportPage, run } from './report-fixtures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
// Debian's python3, with Debian's python3-docx.
const PYTHON = '/usr/bin/python3';

/**
 * Serves the Word writer, bundled from the source, to `page` as ./word-report.js.
 * @param {import('playwright-core').Page} page
 */
export async function serveWordWriter(page) {
  const bundle = await esbuild.build({
    entryPoints: [path.join(root, 'src/app/formats/docx/index.js')],
    bundle: true, format: 'esm', target: 'es2022', write: false, logLevel: 'warning',
  });
  const code = bundle.outputFiles[0].text;
  await page.context().route('**/word-report.js', (route) => route.fulfill({ status: 200, body: code, contentType: 'text/javascript' }));
}

/**
 * The report page of `openReportPage` with the Word writer bundled from the source and loaded
 * as `window.word`; `window.buildWord(input, name)` writes a Word report to `dir` as
 * `window.buildReport` writes a PDF.
 */
export async function openWordPage(dir) {
  const app = await openReportPage(dir);
  await serveWordWriter(app.page);
  await app.page.evaluate(async () => {
    // @ts-ignore
    window.word = await import('./word-report.js');
    // @ts-ignore
    window.buildWord = async (input, outName, extra = {}) => {
      const photos = [];
      for (const p of input.photos) {
        // @ts-ignore
        const blob = await window.imageData(p.name, p.type);
        photos.push({ blob, date: p.date ?? '', caption: p.caption ?? '', marks: p.marks ?? [], name: p.origin ?? p.name ?? '' });
      }
      // @ts-ignore
      const logo = input.logo ? await window.imageData(input.logo, 'image/png') : null;
      const chunks = [];
      const progress = [];
      let length = 0;
      let error = null;
      try {
        // @ts-ignore
        length = await window.word.writeWordReport(
          { ...input, photos, logo, created: input.created ? new Date(input.created) : undefined, ...extra },
          async (bytes) => { chunks.push(bytes.slice()); },
          (i, n) => progress.push([i, n]),
        );
      } catch (e) {
        error = e instanceof Error ? e.message : String(e);
      }
      if (outName) await fetch(`/out?name=${encodeURIComponent(outName)}`, { method: 'POST', body: new Blob(chunks) });
      return { length, progress, error };
    };
  });
  return app;
}

/** What python-docx reads from a Word file (see word-reader.py). */
export async function readWord(file) {
  return JSON.parse(await run(PYTHON, [path.join(here, 'word-reader.py'), file]));
}

/**
 * The PDF LibreOffice makes of a Word file, in a folder and with a user profile of its own, so
 * that conversions may run side by side.
 */
export async function convertWithLibreOffice(file) {
  const work = await mkdtemp(path.join(tmpdir(), 'merkalo-soffice-'));
  try {
    await run('soffice', [
      `-env:UserInstallation=file://${work}/profile`, '--headless', '--norestore',
      '--convert-to', 'pdf', '--outdir', work, file,
    ], { timeout: 240000 });
    const pdf = path.join(work, `${path.basename(file, '.docx')}.pdf`);
    return await readFile(pdf);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

/** The page count poppler reads from PDF bytes or a PDF file. */
export async function pageCount(file) {
  const out = await run('pdfinfo', [file]);
  return Number(/^Pages:\s+(\d+)/m.exec(out)?.[1]);
}

/** Runs `jobs` (functions returning promises) with at most `width` at once; resolves to their results. */
export async function inParallel(jobs, width) {
  const results = new Array(jobs.length);
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(width, jobs.length) }, worker));
  return results;
}
