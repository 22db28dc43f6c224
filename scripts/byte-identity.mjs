// Writes the example project's report (as it loads, and with cover page and photo index) and the
// project file saved from it, in headless Chromium with a fixed clock and time zone, and prints
// each output's SHA-256. A refactoring that leaves these bytes alone changed nothing a user keeps.
// Run after `make ui`: node scripts/byte-identity.mjs [folder to keep the files in]
import { createHash } from 'node:crypto';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from '../tests/browser/lib/browser.mjs';

/** The moment every output is made at: its date and time go into the report and the file name. */
const NOW = new Date('2026-12-14T10:15:00+01:00');
const TIME_ZONE = 'Europe/Berlin';

/** One mark of each kind. */
const MARKS = [
  { type: 'arrow', color: 'red', x1: 0.1, y1: 0.1, x2: 0.45, y2: 0.4 },
  { type: 'ellipse', color: 'yellow', x1: 0.5, y1: 0.1, x2: 0.9, y2: 0.35 },
  { type: 'rect', color: 'red', x1: 0.05, y1: 0.5, x2: 0.3, y2: 0.7 },
  { type: 'number', color: 'yellow', x1: 0.6, y1: 0.6, x2: 0.9, y2: 0.9 },
  { type: 'label', color: 'red', x1: 0.35, y1: 0.75, x2: 0.2, y2: 0.95, text: 'Riss – 3 mm' },
  { type: 'freehand', color: 'red', points: [0.1, 0.9, 0.2, 0.85, 0.3, 0.9, 0.4, 0.8] },
  { type: 'redact', x1: 0.7, y1: 0.4, x2: 0.8, y2: 0.5 },
];

/** Clicks `id` and waits until its task has ended and nothing is busy. */
async function command(page, id) {
  await page.click(`#${id}`);
  await page.waitForFunction(() => {
    const w = /** @type {any} */ (window);
    return !w.app.running && !document.getElementById('busy')?.open;
  });
}

/** Runs `id` and returns the bytes it offers as a download. */
async function downloaded(page, id) {
  const offered = page.waitForEvent('download');
  await command(page, id);
  const download = await offered;
  const file = await download.path();
  return { name: download.suggestedFilename(), bytes: await readFile(file) };
}

/**
 * Loads the example and writes its outputs. Resolves to [{ label, name, bytes, sha256 }].
 * @returns {Promise<{ label: string, name: string, bytes: Buffer, sha256: string }[]>}
 */
export async function writeOutputs() {
  const server = await serve();
  const browser = await launch();
  try {
    const context = await browser.newContext({ acceptDownloads: true, timezoneId: TIME_ZONE, viewport: { width: 1180, height: 780 } });
    const page = await context.newPage();
    await page.clock.setFixedTime(NOW);
    await page.goto(`${server.url}/index.html`);
    await page.evaluate(async () => ((/** @type {any} */ (window)).app = await import('./app.js')));
    await command(page, 'try');

    const outputs = [];
    const keep = async (label, id) => {
      const { name, bytes } = await downloaded(page, id);
      outputs.push({ label, name, bytes, sha256: createHash('sha256').update(bytes).digest('hex') });
    };
    await keep('report', 'pdf');
    await keep('project file', 'save');
    // The cover page and the photo index are drawn by code of their own.
    await page.check('#cover-on');
    await page.check('#index-on');
    await keep('report with cover page and photo index', 'pdf');
    // Two per page, and one mark of each kind on the first photo, in the report and in the file.
    await page.check('#per-page-2');
    await page.evaluate((marks) => ((/** @type {any} */ (window)).app.state.photos[0].marks = marks), MARKS);
    await keep('report with two per page and marks', 'pdf');
    await keep('project file with marks', 'save');
    return outputs;
  } finally {
    await browser.close();
    await server.close();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2];
  if (dir) await mkdir(dir, { recursive: true });
  for (const [i, o] of (await writeOutputs()).entries()) {
    console.log(`${o.sha256}  ${o.label} (${o.name}, ${o.bytes.length} bytes)`);
    if (dir) await writeFile(path.join(dir, `${i + 1}-${o.name}`), o.bytes);
  }
}
