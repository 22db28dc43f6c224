#!/usr/bin/env node
// Runs make targets side by side, each a lane with its own log, and says at the end how long each
// took and which failed; the log of a failing lane is printed whole.
//   node scripts/test-lanes.mjs --logs <folder> [--made <target>]... <lane> [<lane> after <lane>]...
// A lane is a make target; "b after a" starts b once a has ended (it is run whatever a's result,
// so that one failure does not hide another). A --made target has been made before the lanes
// start: no lane makes it again (make -o), so that two lanes never build the same folder at once.
import { spawn } from 'node:child_process';
import { createWriteStream, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

function parse(argv) {
  const made = [];
  let logs = 'lanes';
  /** @type {{ name: string, after: string[] }[]} */
  const lanes = [];
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--logs') logs = argv[++i];
    else if (arg === '--made') made.push(...argv[++i].split(/\s+/).filter(Boolean));
    else if (arg === 'after') {
      const lane = lanes.at(-1);
      const before = argv[++i];
      if (!lane || !before) throw new Error('"after" needs a lane on each side');
      lane.after.push(before);
    } else lanes.push({ name: arg, after: [] });
  }
  const names = new Set(lanes.map((l) => l.name));
  for (const lane of lanes) {
    for (const before of lane.after) if (!names.has(before)) throw new Error(`${lane.name} after ${before}: no such lane`);
  }
  return { logs, made, lanes };
}

const { logs, made, lanes } = parse(process.argv.slice(2));
mkdirSync(logs, { recursive: true });
const make = process.env.MAKE || 'make';
const assumed = made.flatMap((target) => ['-o', target]);

/** @type {Map<string, Promise<{ name: string, ok: boolean, seconds: number, log: string }>>} */
const ended = new Map();
/** @type {Set<import('node:child_process').ChildProcess>} */
const running = new Set();

function start(lane) {
  const log = path.join(logs, `${lane.name}.log`);
  const out = createWriteStream(log);
  const begun = performance.now();
  return new Promise((resolve) => {
    // A process group of its own, so that an interrupt ends the lane with all it started.
    const child = spawn(make, ['--no-print-directory', ...assumed, lane.name], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    running.add(child);
    child.stdout.pipe(out, { end: false });
    child.stderr.pipe(out, { end: false });
    const finish = (ok) => {
      running.delete(child);
      const seconds = (performance.now() - begun) / 1000;
      out.end(() => resolve({ name: lane.name, ok, seconds, log }));
      process.stdout.write(`lane ${lane.name}: ${ok ? 'passed' : 'FAILED'} after ${seconds.toFixed(0)} s\n`);
    };
    child.on('error', (error) => { out.write(`${error}\n`); finish(false); });
    child.on('close', (code) => finish(code === 0));
  });
}

function launch(lane) {
  if (!ended.has(lane.name)) {
    const waits = lane.after.map((name) => launch(lanes.find((l) => l.name === name)));
    ended.set(lane.name, Promise.all(waits).then(() => start(lane)));
  }
  return ended.get(lane.name);
}

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    for (const child of running) {
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* already gone */ }
    }
    process.exit(130);
  });
}

const begun = performance.now();
process.stdout.write(`${lanes.length} lanes side by side; logs in ${logs}/\n`);
const results = await Promise.all(lanes.map(launch));
const failed = results.filter((r) => !r.ok);
for (const r of failed) {
  process.stdout.write(`\n===== lane ${r.name} failed; its log (${r.log}) =====\n`);
  process.stdout.write(readFileSync(r.log, 'utf8'));
}
process.stdout.write('\n');
const width = Math.max(...results.map((r) => r.name.length));
for (const r of [...results].sort((a, b) => b.seconds - a.seconds)) {
  process.stdout.write(`  ${r.name.padEnd(width)}  ${r.seconds.toFixed(0).padStart(5)} s  ${r.ok ? 'passed' : 'FAILED'}\n`);
}
const total = ((performance.now() - begun) / 1000).toFixed(0);
process.stdout.write(failed.length
  ? `${failed.length} of ${results.length} lanes failed (${failed.map((r) => r.name).join(', ')}) after ${total} s\n`
  : `all ${results.length} lanes passed after ${total} s\n`);
process.exitCode = failed.length ? 1 : 0;
