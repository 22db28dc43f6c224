// Benchmark: start to the finished first screen (the page loaded, its fonts in, a frame drawn
// after them), beside a blank page started the same way, in both engines:
//   host      the production executable under Xvfb and a session bus of its own, beside a plain
//             WebKitGTK window on an empty page; with the time of each step of the start
//             (bench/lib/start-timeline.c, preloaded, notes them without changing the program)
//   chromium  the built interface served over HTTP in headless Chromium, beside a blank page,
//             and where the interface thread's time goes before it (one traced start)
//
// Usage: node bench/start.mjs [--engines host,chromium] [--rounds N] [--baseline CHECKOUT]...
//   --baseline  an older checkout, built (make host): its build/merkalobilder and build/ui are
//               measured in the same rounds, in turn with this one (may be given more than once)
import { launch, serve, uiDir } from '../tests/browser/lib/browser.mjs';
import { mkdtemp, writeFile, readFile, rm, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: opt } = parseArgs({
  options: {
    engines: { type: 'string', default: 'host,chromium' },
    rounds: { type: 'string', default: '9' },
    baseline: { type: 'string', multiple: true, default: [] },
  },
});
const ROUNDS = Number(opt.rounds);
const engines = opt.engines.split(',');
const ownBuild = path.dirname(uiDir);
const builds = [['this', ownBuild]];
for (const [i, checkout] of opt.baseline.entries()) builds.push([opt.baseline.length > 1 ? `baseline ${i + 1}` : 'baseline', path.join(path.resolve(checkout), 'build')]);

// The host needs a display and a session bus; both of its own, so that no other instance is found.
if (engines.includes('host') && !process.env.START_BENCH_INNER) {
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', 'dbus-run-session', '--',
    process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
  { stdio: 'inherit', env: { ...process.env, START_BENCH_INNER: '1' } });
  process.exit(result.status ?? 1);
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const fmt = (ms) => (ms === undefined || Number.isNaN(ms) ? '–' : ms.toFixed(0));

// ---- the real host ----

/** The preloaded step recorder and the blank window, built from bench/lib for this machine. */
function buildHelpers(dir) {
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
  const timeline = path.join(dir, 'start-timeline.so');
  const blank = path.join(dir, 'blank-window');
  execFileSync('cc', ['-O2', '-shared', '-fPIC', '-o', timeline, path.join(here, 'lib/start-timeline.c'), ...flags, '-ldl']);
  execFileSync('cc', ['-O2', '-o', blank, path.join(here, 'lib/blank-window.c'), ...flags]);
  return { timeline, blank };
}

/**
 * One start of `exe` with its own user folders (kept between its starts, as a user's are): each
 * step in ms after the spawn, once the page's first frame after its fonts has been drawn.
 */
async function hostStart(exe, home, timeline) {
  const file = path.join(home, 'timeline.txt');
  await rm(file, { force: true });
  const env = {
    ...process.env, LD_PRELOAD: timeline, START_TIMELINE: file, GSETTINGS_BACKEND: 'memory',
    XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config'),
  };
  const spawned = performance.timeOrigin + performance.now();
  const child = spawn(exe, [], { env, stdio: 'ignore' });
  const ended = new Promise((resolve) => child.on('exit', resolve));
  let text = '';
  for (let waited = 0; !/^page/m.test(text); waited += 10) {
    if (waited > 60000 || child.exitCode !== null) throw new Error(`${exe}: no first frame`);
    await new Promise((r) => setTimeout(r, 10));
    text = existsSync(file) ? await readFile(file, 'utf8') : '';
  }
  child.kill('SIGTERM');
  await ended;
  const steps = {};
  for (const line of text.trim().split('\n')) {
    if (line.startsWith('page-error ')) throw new Error(`${exe}: ${line}`);
    if (!line.startsWith('page ')) {
      const at = line.lastIndexOf(' ');
      steps[line.slice(0, at)] ??= Number(line.slice(at + 1)) - spawned;
      continue;
    }
    const page = JSON.parse(line.slice('page '.length));
    const at = (t) => page.timeOrigin + t - spawned;
    steps['navigation-start'] = at(0);
    steps['document-arrived'] = at(page.navigation.responseEnd);
    steps['document-parsed'] = at(page.navigation.domInteractive);
    for (const r of page.resources) steps[`fetched ${r.name}`] = at(r.responseEnd);
    for (const m of page.marks) steps[`mark ${m.name}`] = at(m.startTime);
    steps['scripts-run'] = at(page.navigation.domContentLoadedEventStart);
    for (const p of page.paint) steps[p.name] = at(p.startTime);
    steps['load-event'] = at(page.navigation.loadEventStart);
    steps.finished = at(page.done);
  }
  return steps;
}

async function host() {
  const dir = await mkdtemp(path.join(tmpdir(), 'merkalo-start-'));
  try {
    const { timeline, blank } = buildHelpers(dir);
    const subjects = [['blank WebKitGTK window', blank], ...builds.map(([name, b]) => [`${name} (${b})`, path.join(b, 'merkalobilder')])];
    const homes = [];
    for (const [i, [, exe]] of subjects.entries()) {
      const home = path.join(dir, `home-${i}`);
      for (const sub of ['data', 'cache', 'config']) await mkdir(path.join(home, sub), { recursive: true });
      homes.push(home);
      await hostStart(exe, home, timeline);  // the first start makes the user folders and fills the page cache
    }
    const runs = subjects.map(() => []);
    for (let round = 0; round < ROUNDS; round += 1) {
      // In turn, each first once in a while, so that none always follows the same one.
      for (let k = 0; k < subjects.length; k += 1) {
        const i = (round + k) % subjects.length;
        runs[i].push(await hostStart(subjects[i][1], homes[i], timeline));
      }
    }
    const blankFinished = median(runs[0].map((s) => s.finished));
    console.log(`host (real executable under Xvfb), medians of ${ROUNDS} starts, ms after the spawn:`);
    const names = [...new Set(runs.flatMap((r) => r.flatMap((s) => Object.keys(s))))];
    const table = names.map((n) => [n, ...runs.map((r) => median(r.map((s) => s[n]).filter((v) => v !== undefined)))])
      .sort((a, b) => Math.min(...a.slice(1).filter(Number.isFinite)) - Math.min(...b.slice(1).filter(Number.isFinite)));
    console.log(`  ${'step'.padEnd(40)}${subjects.map(([n]) => n.slice(0, 24).padStart(26)).join('')}`);
    for (const [n, ...values] of table) console.log(`  ${n.padEnd(40)}${values.map((v) => fmt(v).padStart(26)).join('')}`);
    for (const [i, [name]] of subjects.entries()) {
      if (i === 0) continue;
      const finished = median(runs[i].map((s) => s.finished));
      console.log(`  ${name}: first screen finished ${fmt(finished)} ms, ratio to the blank window ${(finished / blankFinished).toFixed(2)} (goal at most 1.2)`);
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// ---- headless Chromium ----

/** Median of what `once` measures over ROUNDS fresh pages. */
async function medianOf(browser, url, once) {
  const runs = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    const context = await browser.newContext({ viewport: { width: 1180, height: 780 } });
    const page = await context.newPage();
    runs.push(await once(page, url));
    await context.close();
  }
  const keys = Object.keys(runs[0]);
  return Object.fromEntries(keys.map((k) => [k, median(runs.map((r) => r[k]))]));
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

async function chromiumStarts() {
  const blankDir = await mkdtemp(path.join(tmpdir(), 'merkalo-blank-'));
  await writeFile(path.join(blankDir, 'index.html'), '<!doctype html><html lang="de"><title>MerkaloBilder</title><body>.</body></html>');
  const servers = [];
  const browser = await launch();
  try {
    const blank = await serve(blankDir);
    servers.push(blank);
    const none = await medianOf(browser, `${blank.url}/index.html`, timings);
    console.log(`chromium: blank page: first paint ${none.paint.toFixed(0)} ms, finished ${none.finished.toFixed(0)} ms (median of ${ROUNDS})`);
    let traced = null;
    for (const [name, build] of builds) {
      const app = await serve(path.join(build, 'ui'));
      servers.push(app);
      traced ??= app;
      const ours = await medianOf(browser, `${app.url}/index.html`, timings);
      console.log(`chromium: ${name}: first paint ${ours.paint.toFixed(0)} ms, fonts in ${ours.fonts.toFixed(0)} ms, first screen finished ${ours.finished.toFixed(0)} ms; ` +
        `ratio to the blank page ${(ours.finished / none.finished).toFixed(2)} (goal at most 1.2)`);
    }

    // One traced start of this build: the interface thread's time by file and by kind of work.
    const context = await browser.newContext({ viewport: { width: 1180, height: 780 } });
    const page = await context.newPage();
    await browser.startTracing(page, { categories: ['devtools.timeline', 'v8', 'disabled-by-default-devtools.timeline'] });
    await page.goto(`${traced.url}/index.html`, { waitUntil: 'load' });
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
    for (const s of servers) await s.close();
    await rm(blankDir, { recursive: true });
  }
}

if (engines.includes('host')) await host();
if (engines.includes('chromium')) await chromiumStarts();
