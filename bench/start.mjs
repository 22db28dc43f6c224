// Benchmark: start to the finished first screen in headless Chromium, beside a blank page served
// the same way: time to the first contentful paint and to the first frame with the fonts in, and where
// the interface thread's time goes before it (script compile and run per file, style, layout).
import { launch, serve, uiDir } from '../tests/browser/lib/browser.mjs';
import { mkdtemp, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

const ROUNDS = 9;
const blankDir = await mkdtemp(path.join(tmpdir(), 'merkalo-blank-'));
await writeFile(path.join(blankDir, 'index.html'), '<!doctype html><html lang="de"><title>MerkaloBilder</title><body>.</body></html>');

/** Median of what `once` measures over ROUNDS fresh pages. */
async function median(browser, url, once) {
  const runs = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    const context = await browser.newContext({ viewport: { width: 1180, height: 780 } });
    const page = await context.newPage();
    runs.push(await once(page, url));
    await context.close();
  }
  const keys = Object.keys(runs[0]);
  return Object.fromEntries(keys.map((k) => [k, runs.map((r) => r[k]).sort((a, b) => a - b)[runs.length >> 1]]));
}

async function timings(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  // The first screen is finished once its fonts are in and a frame has been drawn after them.
  return page.evaluate(async () => {
    await document.fonts.ready;
    // Finished: the start's script has run, the fonts are in and a frame shows them.
    const finished = await new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    // The paint entries come with the frame's presentation, which may be later.
    const paint = await new Promise((resolve) => new PerformanceObserver((list, observer) => {
      const entry = list.getEntriesByName('first-contentful-paint')[0];
      if (!entry) return;
      observer.disconnect();
      resolve(entry.startTime);
    }).observe({ type: 'paint', buffered: true }));
    const fonts = performance.getEntriesByType('resource').filter((r) => r.name.endsWith('.woff2')).map((r) => r.responseEnd);
    return { paint, finished, fonts: Math.max(0, ...fonts) };
  });
}

const app = await serve(uiDir);
const blank = await serve(blankDir);
const browser = await launch();
try {
  const ours = await median(browser, `${app.url}/index.html`, timings);
  const none = await median(browser, `${blank.url}/index.html`, timings);
  console.log(`blank page: first paint ${none.paint.toFixed(0)} ms, finished ${none.finished.toFixed(0)} ms (median of ${ROUNDS})`);
  console.log(`interface: first paint ${ours.paint.toFixed(0)} ms, fonts in ${ours.fonts.toFixed(0)} ms, first screen finished ${ours.finished.toFixed(0)} ms; ` +
    `ratio to the blank page ${(ours.finished / none.finished).toFixed(2)} (goal at most 1.2)`);

  // One traced start: the interface thread's time by file and by kind of work.
  const context = await browser.newContext({ viewport: { width: 1180, height: 780 } });
  const page = await context.newPage();
  await browser.startTracing(page, { categories: ['devtools.timeline', 'v8', 'disabled-by-default-devtools.timeline'] });
  await page.goto(`${app.url}/index.html`, { waitUntil: 'load' });
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  const byKind = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || !e.dur) continue;
    const file = e.args?.data?.url ? path.basename(new URL(e.args.data.url).pathname) : '';
    const kind = ['v8.compileModule', 'v8.evaluateModule', 'EvaluateScript', 'v8.compile', 'UpdateLayoutTree', 'Layout', 'Paint', 'ParseHTML', 'ParseAuthorStyleSheet'].includes(e.name) ? `${e.name} ${file}`.trim() : null;
    if (kind) byKind.set(kind, (byKind.get(kind) ?? 0) + e.dur / 1000);
  }
  for (const [kind, ms] of [...byKind].sort((a, b) => b[1] - a[1]).slice(0, 14)) console.log(`  ${ms.toFixed(1).padStart(7)} ms  ${kind}`);
  await context.close();
} finally {
  await browser.close();
  await app.close();
  await blank.close();
  await rm(blankDir, { recursive: true });
}
