// Benchmark: single changes to a long photo list (a move, a caption keystroke, a removal, as a
// user makes them: bench/lib/one-change.js) in headless Chromium and in the real host's
// WebKitGTK under Xvfb, with 500 tiles and with 10 for comparison. The tiles carry distinct,
// photo-like 760-pixel thumbnails, as the project keeps them (bench/lib/photo-list-page.js).
// Prints the work on the interface's thread per change and the time to the next painted frame,
// this checkout beside an older one when --baseline names it.
//
// Usage: node bench/photo-list.mjs [--tiles 500,10] [--engines webkit,chromium] [--baseline CHECKOUT]
//   --baseline  an older checkout whose interface is built (CHECKOUT/build/ui); its WebKitGTK
//               runner is built from its sources in a cache folder, never inside it
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { writeFile, rm } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { openApp } from '../tests/browser/lib/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const { values: opt } = parseArgs({
  options: {
    tiles: { type: 'string', default: '500,10' },
    engines: { type: 'string', default: 'webkit,chromium' },
    baseline: { type: 'string' },
  },
});

/** The page script for `count` tiles: the project, then the changes. */
const body = (count) => `const COUNT = ${count};
${readFileSync(path.join(here, 'lib/photo-list-page.js'), 'utf8')}
${readFileSync(path.join(here, 'lib/change-timing.js'), 'utf8')}
${readFileSync(path.join(here, 'lib/one-change.js'), 'utf8')}`;

/** The WebKitGTK page runner of `checkout`, built in its own build folder or, for another checkout, in a cache folder. */
function webkitRunner(checkout) {
  let build = path.resolve(root, process.env.MERKALO_BUILD ?? process.env.BUILD ?? 'build');
  if (checkout !== root) {
    const ui = path.join(checkout, 'build/ui');
    build = path.join(tmpdir(), `merkalo-bench-photo-list-${createHash('sha256').update(checkout).digest('hex').slice(0, 12)}`);
    execFileSync('cmake', ['-S', checkout, '-B', build, '-DCMAKE_BUILD_TYPE=RelWithDebInfo', `-DUI_DIR=${ui}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  }
  execFileSync('cmake', ['--build', build, '--target', 'engine_paths_bench', '-j', '6'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return path.join(build, 'engine_paths_bench');
}

async function inWebkit(checkout, script) {
  const file = path.join(tmpdir(), `merkalo-photo-list-${process.pid}.js`);
  await writeFile(file, script);
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', webkitRunner(checkout), file],
      { encoding: 'utf8', maxBuffer: 1 << 26, env: { ...process.env, GSETTINGS_BACKEND: 'memory' } });
    return JSON.parse(out.trim().split('\n').pop());
  } finally {
    await rm(file, { force: true });
  }
}

async function inChromium(checkout, script) {
  const app = await openApp({ dir: path.join(checkout, 'build/ui') });
  try {
    return await app.page.evaluate((source) => new Function(`return (async () => { ${source} })();`)(), script);
  } finally {
    await app.close();
  }
}

const fmt = (x) => x.toFixed(1);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const line = (r) => `work ${fmt(median(r.work))} ms median, ${fmt(Math.max(...r.work))} max; next frame ${fmt(median(r.frame))} ms`;

async function main() {
  const checkouts = [['this checkout', root]];
  if (opt.baseline) checkouts.push([`baseline ${path.basename(path.resolve(opt.baseline))}`, path.resolve(opt.baseline)]);
  console.log('single changes to the photo list; work: the change\'s event, what it queues at once, the style and layout '
    + 'it forces and the next frame\'s callbacks and layout; next frame: until that frame is painted');
  for (const engine of opt.engines.split(',')) {
    for (const count of opt.tiles.split(',').map(Number)) {
      for (const [name, checkout] of checkouts) {
        const r = engine === 'webkit' ? await inWebkit(checkout, body(count)) : await inChromium(checkout, body(count));
        for (const what of ['move', 'caption', 'remove']) {
          console.log(`${engine === 'webkit' ? 'WebKitGTK (host)' : 'Chromium (headless)'}, ${count} tiles, ${name}: one ${what}: ${line(r[what])}`);
        }
      }
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
