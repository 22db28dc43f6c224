// Benchmark: 100 photos of 12 megapixels (JPEG, made here by ImageMagick) taken in through the
// real photo picker in headless Chromium, beside ImageMagick making the same 760-px thumbnails
// (turned upright, WebP at quality 88) from the same files in the same run, one photo at a time.
// Prints time per photo and peak memory. Usage: node bench/intake.mjs [photos] (default 100).
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../tests/browser/lib/browser.mjs';

const exec = promisify(execFile);
const CONVERT = '/usr/bin/convert';
const COUNT = Number(process.argv[2] ?? 100);
const DISTINCT = 10;
const W = 4000;
const H = 3000;
const MiB = 1048576;
const cache = path.join(tmpdir(), `merkalo-bench-intake-${W}x${H}`);
const work = path.join(tmpdir(), `merkalo-bench-intake-run-${process.pid}`);

/**
 * Photo-like JPEGs: smooth colour fields with grain, capture dates, GPS; every third stored
 * sideways with orientation 6. Ten distinct files, each chosen several times under its own name.
 */
async function makePhotos() {
  await mkdir(cache, { recursive: true });
  const names = Array.from({ length: DISTINCT }, (_, i) => `foto-${String(i).padStart(2, '0')}.jpg`);
  const missing = names.filter((n) => !existsSync(path.join(cache, n)));
  const t = performance.now();
  await Promise.all(missing.map(async (name) => {
    const i = names.indexOf(name);
    const [w, h] = i % 3 === 2 ? [H, W] : [W, H];
    const file = path.join(cache, name);
    await exec(CONVERT, [
      '-seed', String(i + 1), '-size', `${w / 8}x${h / 8}`, 'xc:', '+noise', 'Random', '-blur', '0x3',
      '-resize', `${w}x${h}!`,
      '(', '-size', `${w}x${h}`, 'xc:gray50', '-attenuate', '0.3', '+noise', 'Gaussian', ')',
      '-compose', 'overlay', '-composite', '-quality', '92', file,
    ]);
    await exec('exiftool', ['-q', '-q', '-overwrite_original', '-n', `-Orientation=${i % 3 === 2 ? 6 : 1}`,
      `-DateTimeOriginal=2026:05:${String(i + 1).padStart(2, '0')} 10:00:00`, '-GPSLatitude=50.9', '-GPSLatitudeRef=N', file]);
  }));
  if (missing.length) console.log(`made ${missing.length} photos in ${((performance.now() - t) / 1000).toFixed(1)} s (${cache})`);
  // Each choice is its own file on disk, as a user's photos are.
  await mkdir(work, { recursive: true });
  const files = [];
  for (let i = 0; i < COUNT; i++) {
    const file = path.join(work, `bild-${String(i + 1).padStart(3, '0')}.jpg`);
    await writeFile(file, await readFile(path.join(cache, names[i % DISTINCT])));
    files.push(file);
  }
  return files;
}

/** The processes below `root` with their command lines. */
async function descendants(root) {
  const parent = new Map();
  for (const d of await readdir('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const s = await readFile(`/proc/${d}/stat`, 'utf8');
      parent.set(+d, +s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
    } catch { /* gone */ }
  }
  const out = [];
  const walk = async (pid) => {
    for (const [child, p] of parent) {
      if (p !== pid) continue;
      const cmd = await readFile(`/proc/${child}/cmdline`, 'utf8').catch(() => '');
      out.push({ pid: child, cmd: cmd.replace(/\0/g, ' ') });
      await walk(child);
    }
  };
  await walk(root);
  return out;
}

async function statusMiB(pid, field) {
  const s = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(s);
  return m ? +m[1] / 1024 : 0;
}

async function pssMiB(pid) {
  const s = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  const m = /^Pss:\s+(\d+) kB/m.exec(s);
  return m ? +m[1] / 1024 : 0;
}

async function chromiumRun(files) {
  const app = await openApp();
  try {
    const { page } = app;
    await page.evaluate(async () => { /** @type {any} */ (window).app = await import('/app.js'); });
    const tree = await descendants(process.pid);
    const renderers = tree.filter((p) => p.cmd.includes('--type=renderer')).map((p) => p.pid);
    const all = tree.map((p) => p.pid);
    // Count the peak from here on.
    for (const pid of renderers) await writeFile(`/proc/${pid}/clear_refs`, '5').catch(() => {});
    const base = Math.max(...(await Promise.all(renderers.map((p) => statusMiB(p, 'VmRSS')))));
    let treePeak = 0;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        const pss = await Promise.all(all.map(pssMiB));
        treePeak = Math.max(treePeak, pss.reduce((a, b) => a + b, 0));
        await new Promise((r) => setTimeout(r, 50));
      }
    })();
    const t = performance.now();
    await page.setInputFiles('#photo-files', files);
    await page.waitForFunction(() => !(/** @type {any} */ (window).app.running), null, { timeout: 0, polling: 100 });
    const seconds = (performance.now() - t) / 1000;
    sampling = false;
    await sampler;
    const peak = Math.max(...(await Promise.all(renderers.map((p) => statusMiB(p, 'VmHWM')))));
    const after = Math.max(...(await Promise.all(renderers.map((p) => statusMiB(p, 'VmRSS')))));
    const result = await page.evaluate(() => {
      const { state } = /** @type {any} */ (window).app;
      const bar = document.getElementById('notification');
      return {
        photos: state.photos.length,
        thumbBytes: state.photos.reduce((s, p) => s + p.thumb.size, 0),
        thumbTypes: [...new Set(state.photos.map((p) => p.thumb.type))].join(', '),
        dated: state.photos.filter((p) => p.date).length,
        notice: bar && !bar.hidden ? document.getElementById('notification-text').textContent : '',
      };
    });
    if (result.photos !== files.length) throw new Error(`only ${result.photos} photos taken: ${result.notice}`);
    return { seconds, peak, base, after, treePeak, ...result };
  } finally {
    await app.close();
  }
}

/** Runs commands one after another; seconds and the peak RSS of the largest of them. */
function measured(commands) {
  const script = [
    'import json, resource, subprocess, sys, time',
    'cmds = json.load(sys.stdin)',
    't = time.monotonic()',
    'for c in cmds: subprocess.run(c, check=True)',
    'print(json.dumps({"seconds": time.monotonic() - t, "peak": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}))',
  ].join('\n');
  return new Promise((resolve, reject) => {
    const p = spawn('python3', ['-c', script], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('close', (code) => (code === 0 ? resolve(JSON.parse(out)) : reject(new Error(`exit ${code}`))));
    p.stdin.end(JSON.stringify(commands));
  });
}

async function magickRun(files) {
  const outs = files.map((_, i) => path.join(work, `thumb-${String(i).padStart(3, '0')}.webp`));
  // The same work per photo: decode whole, turn upright, 760 px on the longer edge, WebP at 88.
  const r = await measured(files.map((f, i) => [CONVERT, f, '-auto-orient', '-resize', '760x760', '-quality', '88', outs[i]]));
  const bytes = (await Promise.all(outs.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
  return { ...r, thumbBytes: bytes };
}

async function main() {
  try {
    const files = await makePhotos();
    const total = (await Promise.all(files.map((f) => stat(f)))).reduce((s, f) => s + f.size, 0);
    console.log(`${COUNT} photos of ${W} × ${H} (12 MP), ${(total / MiB).toFixed(0)} MiB of JPEG, every third stored sideways`);
    const c = await chromiumRun(files);
    const m = await magickRun(files);
    const row = (name, seconds, peak, thumbs, note) => console.log(
      `${name.padEnd(30)} ${((seconds / COUNT) * 1000).toFixed(0).padStart(6)} ms/photo ${seconds.toFixed(1).padStart(7)} s ${peak.toFixed(0).padStart(7)} MiB peak ${(thumbs / 1024).toFixed(0).padStart(6)} KiB thumbnails  ${note}`);
    row('Chromium (headless) addPhotos', c.seconds, c.peak, c.thumbBytes,
      `renderer peak RSS (${c.base.toFixed(0)} MiB before, ${c.after.toFixed(0)} MiB after; all Chromium processes (PSS) at most ${c.treePeak.toFixed(0)} MiB); ${c.photos} photos, ${c.dated} dated, thumbnails ${c.thumbTypes}`);
    row('ImageMagick convert', m.seconds, m.peak, m.thumbBytes, 'one process per photo, largest single process');
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
