// Benchmark: the ways to make a 760-pixel thumbnail from one 12-megapixel JPEG (made here by
// ImageMagick), timed in headless Chromium and in the real host's WebKitGTK under Xvfb with the
// same page script (lib/engine-paths-page.js): full-size decoding with WebP asked for every
// photo, with the WebP question asked once, and decoding straight to the thumbnail's size; with
// the largest pixel difference between the last two.
// Usage: node bench/engine-paths.mjs [rounds] (default 7).
import { execFileSync } from 'node:child_process';
import { readFile, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { cachedPhotos } from './lib/photos.mjs';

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

  const app = await openApp();
  let chromium;
  try {
    chromium = await app.page.evaluate((source) => new Function(`return (async () => { ${source} })();`)(), body);
  } finally {
    await app.close();
  }

  execFileSync('cmake', ['--build', build, '--target', 'engine_paths_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const script = path.join(tmpdir(), `merkalo-engine-paths-${process.pid}.js`);
  await writeFile(script, body);
  let webkit;
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'engine_paths_bench'), script],
      { encoding: 'utf8', maxBuffer: 1 << 24 });
    webkit = JSON.parse(out.trim().split('\n').pop());
  } finally {
    await rm(script, { force: true });
  }

  console.log(`thumbnail of one ${W} × ${H} JPEG, median of ${ROUNDS} rounds per path`);
  for (const [name, r] of [['WebKitGTK (host)', webkit], ['Chromium (headless)', chromium]]) {
    console.log(`\n${name}: ${r.cores} cores, workers ${r.workers ? 'yes' : 'no'}, WebP request gives ${r.webpType} (probe ${r.probeMs} ms)`);
    for (const [path, ms] of Object.entries(r.medianMs)) console.log(`  ${path.padEnd(34)} ${String(ms).padStart(7)} ms`);
    console.log(`  decoded at size vs full size: largest difference ${r.atSizeDiff.most}, mean ${r.atSizeDiff.mean} (of 255)`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
