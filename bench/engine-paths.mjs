// Benchmark: the ways to make a 760-pixel thumbnail from one 12-megapixel JPEG (made here by
// ImageMagick), timed in headless Chromium and in the real host's WebKitGTK under Xvfb with the
// same page script (lib/engine-paths-page.js): full-size decoding with WebP asked for every
// photo, with the WebP question asked once, and decoding straight to the thumbnail's size; with
// the largest pixel difference between the last two; a report image at 1600 pixels from a
// full-size decoding and decoded at that size. Then the program's picture workers with
// nothing but thumbnail jobs (1, 2 and 4 at once) beside vipsthumbnail on as many copies of the
// photo in one process: the bound of the pool's intake, whatever the page's thread does.
// Usage: node bench/engine-paths.mjs [rounds] (default 7).
import { execFileSync } from 'node:child_process';
import { link, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { cachedPhotos } from './lib/photos.mjs';
import { inBothEngines } from './lib/both-engines.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
const ROUNDS = Number(process.argv[2] ?? 7);
const W = 4000;
const H = 3000;

async function main() {
  const [photo] = await cachedPhotos(path.join(tmpdir(), `merkalo-bench-engine-${W}x${H}`), ['foto.jpg'], {
    size: () => [W, H],
    tags: () => ['-DateTimeOriginal=2026:05:01 10:00:00'],
  });
  const body = `const PHOTO = ${JSON.stringify((await readFile(photo)).toString('base64'))};
const W = ${W}; const H = ${H}; const ROUNDS = ${ROUNDS};
${await readFile(path.join(root, 'bench/lib/engine-paths-page.js'), 'utf8')}`;

  const { chromium, webkit } = await inBothEngines(body, build);
  const vips = await vipsPerPhoto(photo, webkit.pooledPhotos);

  console.log(`thumbnail of one ${W} × ${H} JPEG, median of ${ROUNDS} rounds per path`);
  for (const [name, r] of [['WebKitGTK (host)', webkit], ['Chromium (headless)', chromium]]) {
    console.log(`\n${name}: ${r.cores} cores, workers ${r.workers ? 'yes' : 'no'}, WebP request gives ${r.webpType} (probe ${r.probeMs} ms)`);
    for (const [path, ms] of Object.entries(r.medianMs)) console.log(`  ${path.padEnd(34)} ${String(ms).padStart(7)} ms`);
    console.log(`  decoded at size vs full size: largest difference ${r.atSizeDiff.most}, mean ${r.atSizeDiff.mean} (of 255)`);
    const pooled = Object.entries(r.pooled).map(([n, ms]) => `${n} ${n === '1' ? 'worker' : 'workers'} ${ms} ms`);
    console.log(`  picture workers, thumbnail jobs alone, per photo: ${pooled.join(', ')}`);
  }
  console.log(`\nvipsthumbnail, one process over ${webkit.pooledPhotos} copies: ${vips.toFixed(1)} ms per photo`);
}

/** vipsthumbnail's time per photo over `count` copies (hard links) of `photo`, in one process. */
async function vipsPerPhoto(photo, count) {
  const dir = await mkdtemp(path.join(tmpdir(), 'merkalo-bench-vips-'));
  try {
    const files = [];
    for (let i = 0; i < count; i++) {
      const file = path.join(dir, `foto-${i}.jpg`);
      await link(photo, file);
      files.push(file);
    }
    const t = performance.now();
    execFileSync('vipsthumbnail', ['--size', '760', '-o', path.join(dir, 'thumb-%s.jpg[Q=85]'), ...files]);
    return (performance.now() - t) / count;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
