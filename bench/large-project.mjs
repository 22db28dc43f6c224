// Benchmark: a large project, the way a user works with it, in the real host under Xvfb and in
// headless Chromium, each figure beside its peer on the same files in the same run:
//   taking the photos in, per photo        vipsthumbnail (libvips), one process over all files
//   "Öffnen" of the saved project          reading the file (cat)
//   "Öffnen" of it over itself             (its peak and what stays resident afterwards)
//   "Speichern"                            cp + fsync of the same bytes
//   "PDF erstellen", 100 photos            vipsthumbnail + img2pdf
//   start to the first painted frame       a blank WebKitGTK window (host only)
//   one change to the list (move, caption keystroke, removal): work on the interface's thread
// with the peak resident memory of all processes of each step, and each ratio against its goal.
// The photos are distinct 12-MP JPEGs, every fourth stored sideways, made once into a cache
// folder under the system's temporary folder and reused.
//
// Usage: node bench/large-project.mjs [--photos N] [--baseline CHECKOUT [--baseline-build DIR]]
//                                     [--engines host,chromium] [--start-rounds N] [--clean]
//   --photos N     photos in the project (default 100); the report always has 100 (or N if less)
//   --baseline     an older checkout, built (make host), measured in the same run beside this one;
//                  its build folder is CHECKOUT/build unless --baseline-build names another
//   --clean        removes the bench's cache folder (the made photos, the driver builds) and ends
import { mkdir, rm, stat, link, readdir } from 'node:fs/promises';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { spawn, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { largePhotos, WIDTH, HEIGHT } from './lib/large-photos.mjs';
import { measured } from './lib/memory.mjs';
import { resetPeaks, peaks } from './lib/process-peaks.mjs';
import { exec, MiB } from './lib/photos.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const { values: opt } = parseArgs({
  options: {
    photos: { type: 'string', default: '100' },
    baseline: { type: 'string' },
    'baseline-build': { type: 'string' },
    engines: { type: 'string', default: 'host,chromium' },
    'start-rounds': { type: 'string', default: '5' },
    clean: { type: 'boolean', default: false },
  },
});
const COUNT = Number(opt.photos);
const REPORTED = Math.min(COUNT, 100);
const engines = opt.engines.split(',');
const cache = path.join(tmpdir(), 'merkalo-bench-large-project');
const work = path.join(cache, `run-${process.pid}`);
/** The page script of the single changes: the shared timing, then the changes. */
const changeBody = ['change-timing.js', 'one-change.js'].map((f) => readFileSync(path.join(here, 'lib', f), 'utf8')).join('\n');

// ---- the photos, the folders a run chooses from ----

/** A folder holding exactly `files` (hard links to the cache), as the Open dialog lists it. */
async function folderOf(name, files) {
  const dir = path.join(work, name);
  await mkdir(dir, { recursive: true });
  for (const f of files) await link(f, path.join(dir, path.basename(f)));
  return dir;
}

// ---- peers ----

async function peers(files, reportFiles, project) {
  const out = path.join(work, 'peers');
  await mkdir(out, { recursive: true });
  // Every file read once, so that the peers and the program find them alike in the page cache.
  await measured([['sh', '-c', 'cat "$@" > /dev/null', 'cat', ...files]]);
  const intake = await measured([['vipsthumbnail', '--size', '760', '-o', path.join(out, 'thumb-%s.jpg[Q=85]'), ...files]]);
  const thumbs = path.join(work, 'peer-report');
  await mkdir(thumbs, { recursive: true });
  const reportThumbs = reportFiles.map((f) => path.join(thumbs, `${path.basename(f, '.jpg')}.jpg`));
  const report = await measured([
    ['vipsthumbnail', '--size', '1600', '-o', path.join(thumbs, '%s.jpg[Q=86,strip]'), ...reportFiles],
    ['img2pdf', '--pagesize', 'A4', '-o', path.join(out, 'peer.pdf'), ...reportThumbs],
  ]);
  const r = {
    intake,
    report,
    open: project ? await measured([['sh', '-c', 'cat "$0" > /dev/null', project]]) : null,
    save: project ? await measured([['sh', '-c', 'cp "$0" "$1" && sync "$1"', project, path.join(out, 'copy.merkalobilder')]]) : null,
  };
  await rm(out, { recursive: true, force: true });
  await rm(thumbs, { recursive: true, force: true });
  return r;
}

// ---- the real host ----

/** The driver built against `checkout` in `build` (the current checkout: its own build folder). */
function hostDriver(checkout, build) {
  if (checkout === root) {
    execFileSync('cmake', ['-S', root, '-B', build], { stdio: ['ignore', 'ignore', 'inherit'] });
    execFileSync('cmake', ['--build', build, '--target', 'large_project_bench', '-j', '6'], { stdio: ['ignore', 'ignore', 'inherit'] });
    return path.join(build, 'large_project_bench');
  }
  const ui = path.join(build, 'ui');
  if (!existsSync(path.join(ui, 'index.html'))) throw new Error(`${ui}: no built interface; run make host in ${checkout}`);
  const own = path.join(cache, `host-${createHash('sha256').update(checkout).digest('hex').slice(0, 12)}`);
  execFileSync('cmake', ['-S', checkout, '-B', own, '-DCMAKE_BUILD_TYPE=RelWithDebInfo', `-DUI_DIR=${ui}`,
    `-DCMAKE_PROJECT_INCLUDE=${path.join(here, 'lib/large-project-driver.cmake')}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  execFileSync('cmake', ['--build', own, '--target', 'large_project_bench', '-j', '6'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return path.join(own, 'large_project_bench');
}

function hostRun(driver, photoDir, reportDir, out) {
  const changeScript = path.join(out, 'one-change.js');
  writeFileSync(changeScript, changeBody);
  return new Promise((resolve, reject) => {
    const p = spawn('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', driver, '--photos', photoDir, '--report', reportDir,
      '--work', out, '--change', changeScript, '--start-rounds', opt['start-rounds']],
    // No session bus under xvfb-run: GTK's settings kept in memory rather than dconf.
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, GSETTINGS_BACKEND: 'memory' } });
    const steps = {};
    let buffer = '';
    p.stdout.on('data', (d) => {
      buffer += d;
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        if (line.startsWith('RESULT ')) {
          const r = JSON.parse(line.slice(7));
          steps[r.step] = r;
          if (r.seconds != null) console.log(`  ${r.step}: ${fmt(r.seconds, 1)} s`);
        } else if (line.trim()) console.log(`  host: ${line}`);
      }
    });
    p.on('close', (code) => (code === 0 ? resolve(steps) : reject(new Error(`host driver ended with ${code}`))));
  });
}

// ---- headless Chromium ----

/** In the page: `photos` in the list (or, with `orNotice`, a notice saying why not) and no task
 * running or asking. */
function settled([photos, orNotice]) {
  const app = /** @type {any} */ (window).benchApp;
  if (document.getElementById('busy').open || document.getElementById('confirm').open || app.running) return false;
  return photos < 0 || app.state.photos.length === photos || (orNotice && !document.getElementById('notification').hidden);
}

async function chromiumRun(ui, photoDir, reportDir, files, reportFiles, out) {
  const steps = {};
  const waitFor = (page, photos, orNotice = false) => page.waitForFunction(settled, [photos, orNotice], { timeout: 0, polling: 20 });
  const notice = (page) => page.evaluate(() => {
    const bar = document.getElementById('notification');
    return bar.hidden ? '' : document.getElementById('notification-text').textContent;
  });
  const clearNotice = (page) => page.evaluate(() => {
    if (!document.getElementById('notification').hidden) document.getElementById('notification-close').click();
  });
  const count = (page) => page.evaluate(() => window.benchApp.state.photos.length);
  const open = async () => {
    const app = await openApp({ dir: ui });
    await app.page.evaluate(async () => { window.benchApp = await import('/app.js'); });
    return app;
  };
  const takeIn = async (page, list) => {
    await clearNotice(page);
    await resetPeaks();
    const t = performance.now();
    await page.setInputFiles('#photo-files', list);
    await waitFor(page, list.length, true);
    return { seconds: (performance.now() - t) / 1000, photos: await count(page), notice: await notice(page), memory: await peaks() };
  };
  // A download the browser cancels (seen on a loaded machine) is tried once more.
  const download = async (page, button, target) => {
    try {
      return await downloadOnce(page, button, target);
    } catch (e) {
      console.log(`  ${button}: ${e.message.split('\n')[0]}; once more`);
      await waitFor(page, -1);
      return downloadOnce(page, button, target);
    }
  };
  const downloadOnce = async (page, button, target) => {
    await clearNotice(page);
    await resetPeaks();
    const t = performance.now();
    const [d] = await Promise.all([page.waitForEvent('download', { timeout: 0 }), page.click(`#${button}`)]);
    await d.saveAs(target);
    await waitFor(page, -1);
    const seconds = (performance.now() - t) / 1000;
    return { seconds, bytes: (await stat(target)).size, notice: await notice(page), memory: await peaks() };
  };

  let app = await open();
  try {
    const { page } = app;
    steps.intake = await takeIn(page, files);
    const project = path.join(out, 'Projekt.merkalobilder');
    if (steps.intake.photos === files.length) {
      steps.save = await download(page, 'save', project);
      await page.click('#new');
      await waitFor(page, 0);
      await clearNotice(page);
      await resetPeaks();
      const t = performance.now();
      await page.setInputFiles('#project-file', project);
      await waitFor(page, files.length, true);
      steps.open = { seconds: (performance.now() - t) / 1000, photos: await count(page), notice: await notice(page), memory: await peaks() };
      // Once more over the project just opened, unchanged since.
      await page.evaluate(() => { window.benchBefore = window.benchApp.state.photos[0]; });
      await clearNotice(page);
      await resetPeaks();
      const again = performance.now();
      await page.setInputFiles('#project-file', project);
      await page.waitForFunction(([n]) => {
        const app = /** @type {any} */ (window).benchApp;
        return app.state.photos[0] !== window.benchBefore && !app.running && !document.getElementById('busy').open &&
          (app.state.photos.length === n || !document.getElementById('notification').hidden);
      }, [files.length], { timeout: 0, polling: 20 });
      steps['open-over'] = { seconds: (performance.now() - again) / 1000, photos: await count(page), notice: await notice(page), memory: await peaks() };
      await page.evaluate(() => { window.benchBefore = null; });
      if (photoDir === reportDir) steps.report = await download(page, 'pdf', path.join(out, 'Bericht.pdf'));
    }
    steps.change = { tiles: steps.intake.photos, result: await page.evaluate(`(async () => {${changeBody}})()`) };
  } finally {
    await app.close();
  }
  if (photoDir !== reportDir) {
    app = await open();
    try {
      steps['intake-report'] = await takeIn(app.page, reportFiles);
      steps.report = await download(app.page, 'pdf', path.join(out, 'Bericht.pdf'));
    } finally {
      await app.close();
    }
  }
  return steps;
}

// ---- the table ----

const fmt = (x, digits = 0) => (x == null || Number.isNaN(x) ? '–' : x.toFixed(digits));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mem = (step) => (step?.memory ? `${fmt(step.memory.all)} MiB` : '');

function printEngine(engine, runs, peer) {
  console.log(`\n${engine}`);
  const head = ['work', ...runs.map(([name]) => name), 'peer', 'ratio', 'goal'];
  const rows = [];
  const cell = (step, value, unit) => (step ? `${value} ${unit}${step.notice && !/gespeichert/.test(step.notice) ? ` [${step.notice}]` : ''} (${mem(step)})` : '–');
  const judge = (ratio, ok) => (ratio == null ? '' : `${fmt(ratio, 2)} ${ok(ratio) ? 'met' : 'NOT met'}`);
  // Each ratio is the first run's (this checkout's); the others stand beside it.
  const first = runs[0][1];
  const perPhoto = (s) => (s ? (s.seconds / s.photos) * 1000 : null);
  const intake = perPhoto(first.intake);
  const vipsPer = (peer.intake.seconds / COUNT) * 1000;
  rows.push(['taking in, per photo', ...runs.map(([, r]) => cell(r.intake, `${fmt(perPhoto(r.intake))} ms × ${r.intake?.photos}`, '')),
    `vipsthumbnail ${fmt(vipsPer)} ms (${fmt(peer.intake.peak)} MiB)`, intake == null ? '' : judge(intake / vipsPer, (x) => x <= 0.5), '≤ 0.5 × libvips']);
  const open = first.open?.seconds;
  rows.push(['"Öffnen"', ...runs.map(([, r]) => cell(r.open, `${fmt(r.open?.seconds, 1)} s`, '')),
    peer.open ? `cat ${fmt(peer.open.seconds, 2)} s` : '–',
    open == null ? '' : `${fmt(open / first.intake.seconds, 2)} × intake ${open / first.intake.seconds <= 2 ? 'met' : 'NOT met'}, ${open < 60 ? 'under' : 'NOT under'} 60 s`,
    '≤ 2 × intake, < 60 s']);
  const save = first.save;
  rows.push(['"Speichern"', ...runs.map(([, r]) => cell(r.save, `${fmt(r.save?.seconds, 1)} s, ${fmt(r.save ? r.save.bytes / MiB / r.save.seconds : null)} MiB/s`, '')),
    peer.save ? `cp + fsync ${fmt(peer.save.seconds, 2)} s` : '–',
    save && peer.save ? `${fmt((100 * peer.save.seconds) / save.seconds)} % ${peer.save.seconds / save.seconds >= 0.5 ? 'met' : 'NOT met'}` : '', '≥ 50 % of cp + fsync']);
  const report = first.report;
  const peerReport = (peer.report.seconds / REPORTED) * 1000;
  rows.push([`"PDF erstellen", ${REPORTED} photos, per photo`, ...runs.map(([, r]) => cell(r.report, `${fmt(r.report ? (r.report.seconds / REPORTED) * 1000 : null)} ms`, '')),
    `vipsthumbnail + img2pdf ${fmt(peerReport)} ms (${fmt(peer.report.peak)} MiB)`, report ? judge((report.seconds / REPORTED) * 1000 / peerReport, (x) => x <= 0.5) : '', '≤ 0.5 × libvips']);
  if (first.start) {
    const app = median(first.start.app);
    const blank = median(first.start.blank);
    rows.push(['start to the first frame', ...runs.map(([, r]) => (r.start ? `${fmt(median(r.start.app) * 1000)} ms (median of ${r.start.app.length})` : '–')),
      `blank WebKitGTK window ${fmt(blank * 1000)} ms`, judge(app / blank, (x) => x <= 1.2), '≤ 1.2 × blank window']);
  }
  for (const what of ['move', 'caption', 'remove']) {
    const worst = (r) => (r.change ? Math.max(...r.change.result[what].work) : null);
    const line = (r) => (r.change ? `${fmt(median(r.change.result[what].work), 1)} ms median, ${fmt(worst(r), 1)} max; next frame ${fmt(median(r.change.result[what].frame), 1)} ms` : '–');
    rows.push([`one ${what} with ${first.change?.tiles} tiles`, ...runs.map(([, r]) => line(r)), '', judge(worst(first), (x) => x <= 16).replace(/^([\d.]+)/, '$1 ms'), '≤ 16 ms of work']);
  }
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const print = (r) => console.log(r.map((c, i) => String(c).padEnd(widths[i])).join(' | '));
  print(head);
  print(widths.map((w) => '-'.repeat(w)));
  rows.forEach(print);
}

async function main() {
  if (opt.clean) {
    await rm(cache, { recursive: true, force: true });
    console.log(`removed ${cache}`);
    return;
  }
  const all = await largePhotos(path.join(cache, `photos-${WIDTH}x${HEIGHT}`), COUNT);
  await mkdir(work, { recursive: true });
  try {
    const photoDir = await folderOf('photos', all);
    const files = all.map((f) => path.join(photoDir, path.basename(f)));
    const reportDir = COUNT === REPORTED ? photoDir : await folderOf('report', all.slice(0, REPORTED));
    const reportFiles = (await readdir(reportDir)).sort().map((f) => path.join(reportDir, f));
    const bytes = (await Promise.all(files.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
    const cores = Number(execFileSync('nproc', { encoding: 'utf8' }));
    console.log(`${COUNT} distinct photos of ${WIDTH} × ${HEIGHT} (12 MP), ${fmt(bytes / MiB)} MiB of JPEG, every fourth stored sideways; ${cores} cores; memory: peak resident set of all processes of the step, summed`);

    const checkouts = [['this checkout', root, process.env.MERKALO_BUILD ?? path.join(root, 'build')]];
    if (opt.baseline) {
      const b = path.resolve(opt.baseline);
      checkouts.push([`baseline ${path.basename(b)}`, b, path.resolve(opt['baseline-build'] ?? path.join(b, 'build'))]);
    }
    for (const engine of engines) {
      const runs = [];
      let project = null;
      for (const [name, checkout, build] of checkouts) {
        const out = path.join(work, `out-${runs.length}`);
        await mkdir(out, { recursive: true });
        console.log(`${engine}: ${name} (${build}) …`);
        const steps = engine === 'host'
          ? await hostRun(hostDriver(checkout, build), photoDir, reportDir, out)
          : await chromiumRun(path.join(build, 'ui'), photoDir, reportDir, files, reportFiles, out);
        if (steps.report) {
          await exec('qpdf', ['--check', path.join(out, 'Bericht.pdf')]);
          const { stdout } = await exec('pdfinfo', [path.join(out, 'Bericht.pdf')]);
          steps.report.pages = Number(/^Pages:\s+(\d+)/m.exec(stdout)?.[1]);
        }
        const kept = path.join(out, 'Projekt.merkalobilder');
        if (!project && existsSync(kept)) project = kept;
        runs.push([name, steps]);
      }
      const peer = await peers(files, reportFiles, project);
      printEngine(engine === 'host' ? 'real host (WebKitGTK) under Xvfb' : 'headless Chromium', runs, peer);
      for (const [name, s] of runs) {
        if (s.report) console.log(`  ${name}: report of ${s.report.pages} pages, ${fmt(s.report.bytes / MiB, 1)} MiB, passes qpdf --check`);
        if (s.save) console.log(`  ${name}: project file ${fmt(s.save.bytes / MiB)} MiB`);
        const byProcess = (m) => `${Object.entries(m).filter(([k]) => k !== 'all').map(([k, v]) => `${k} ${fmt(v)}`).join(', ')} MiB`;
        for (const step of ['intake', 'save', 'open', 'open-over', 'intake-report', 'report']) {
          const m = s[step]?.memory;
          if (m) console.log(`  ${name}: peak memory while ${step}: ${byProcess(m)}`);
        }
        const over = s['open-over'];
        if (over) {
          console.log(`  ${name}: "Öffnen" over the open project: ${fmt(over.seconds, 1)} s, ${over.photos} photos${over.notice ? ` [${over.notice}]` : ''}, peak ${fmt(over.memory.all)} MiB`);
          if (over.resident) console.log(`  ${name}: resident when it ended: ${byProcess(over.resident)}; 1.5 s later: ${byProcess(over['resident-later'])}`);
        }
      }
      for (let i = 0; i < runs.length; i++) await rm(path.join(work, `out-${i}`), { recursive: true, force: true });
    }
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
