// Benchmark: characters typed into a caption with real key presses, in the real host's WebKitGTK
// under its own Xvfb, beside the same characters put in through the editor (as
// bench/photo-list.mjs does) and by setting the field's value from a script. Shows how far each
// in-page way stands from typing; 500 tiles and 10 for comparison.
//
// Usage: node bench/typed-caption.mjs [--tiles 500,10]
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const build = path.resolve(root, process.env.MERKALO_BUILD ?? process.env.BUILD ?? 'build');
const { values: opt } = parseArgs({ options: { tiles: { type: 'string', default: '500,10' } } });

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** A display of its own; resolves to its name once the server takes clients. */
function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ server, display: `:${text.trim()}` });
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

/** Runs the page for `count` tiles and types into it until it answers. */
async function run(count) {
  const script = path.join(tmpdir(), `merkalo-typed-caption-${process.pid}.js`);
  const parts = ['photo-list-page.js', 'change-timing.js', 'typed-caption-page.js'].map((f) => readFileSync(path.join(here, 'lib', f), 'utf8'));
  await writeFile(script, [`const COUNT = ${count};`, ...parts].join('\n'));
  const { server, display } = await startDisplay();
  const env = { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: 'memory' };
  try {
    const page = spawn(path.join(build, 'engine_paths_bench'), [script], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    page.stdout.on('data', (chunk) => { out += chunk; });
    const ended = new Promise((resolve) => page.on('exit', resolve));
    let done = false;
    ended.then(() => { done = true; });
    const window = execFileSync('xdotool', ['search', '--sync', '--name', '^MerkaloBilder$'], { env, encoding: 'utf8' }).trim().split('\n')[0];
    const geometry = Object.fromEntries(execFileSync('xdotool', ['getwindowgeometry', '--shell', window], { env, encoding: 'utf8' })
      .trim().split('\n').map((line) => line.split('=')));
    // Without a window manager the keyboard follows the pointer.
    execFileSync('xdotool', ['mousemove', String(Number(geometry.X) + 300), String(Number(geometry.Y) + 300)], { env });
    while (!done) {
      execFileSync('xdotool', ['type', 'R'], { env });
      await Promise.race([pause(400), ended]);
    }
    return JSON.parse(out.trim().split('\n').pop());
  } finally {
    server.kill();
    await rm(script, { force: true });
  }
}

const fmt = (x) => x.toFixed(1);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function main() {
  execFileSync('cmake', ['--build', build, '--target', 'engine_paths_bench', '-j', '6'], { stdio: ['ignore', 'ignore', 'inherit'] });
  console.log('one character into a caption, WebKitGTK (host); work on the interface\'s thread from the key press or the '
    + 'change to the next task, its forced layout and the next frame\'s own work');
  for (const count of opt.tiles.split(',').map(Number)) {
    const r = await run(count);
    for (const [way, name] of [['typed', 'typed (real key presses)'], ['editor', 'through the editor'], ['value', 'value set by a script']]) {
      console.log(`${count} tiles, ${name}: ${fmt(median(r[way]))} ms median, ${fmt(Math.max(...r[way]))} max`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
