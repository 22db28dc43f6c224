// Runs one page script in headless Chromium and in the real host's WebKitGTK under Xvfb
// (engine_paths_bench), and gives back what each returned.
import { execFileSync } from 'node:child_process';
import { writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from '../../tests/browser/lib/browser.mjs';

/**
 * @param {string} body the body of an async function whose result is JSON
 * @param {string} build the host's build folder
 * @returns {Promise<{ chromium: any, webkit: any }>}
 */
export async function inBothEngines(body, build) {
  const app = await openApp();
  let chromium;
  try {
    chromium = await app.page.evaluate((source) => new Function(`return (async () => { ${source} })();`)(), body);
  } finally {
    await app.close();
  }

  execFileSync('cmake', ['--build', build, '--target', 'engine_paths_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const script = path.join(tmpdir(), `merkalo-page-script-${process.pid}.js`);
  await writeFile(script, body);
  let webkit;
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'engine_paths_bench'), script],
      { encoding: 'utf8', maxBuffer: 1 << 24 });
    webkit = JSON.parse(out.trim().split('\n').pop());
  } finally {
    await rm(script, { force: true });
  }
  return { chromium, webkit };
}
