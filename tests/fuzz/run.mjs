// Fuzzes the interface's readers with damaged copies of real files, one worker per reader, and
// prints cases per second and the outcome counts. Every case ends within the time bound with a
// documented result. A failing case is written to <build>/fuzz-failures; kept in
// tests/fuzz/regressions/<reader>/, it runs first in every run from then on.
//   node tests/fuzz/run.mjs [--cases N] [--seed S] [--reader NAME] [--case I] [--bound MS]
// --case runs one case of one reader (--reader) alone and prints what it is.
import { Worker } from 'node:worker_threads';
import { readdirSync, readFileSync, mkdirSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { READERS } from './readers.mjs';
import { imageSeeds, projectSeeds, seed } from './seeds.mjs';
import { makeCase } from './mutations.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const cases = Number(arg('cases', 600));
const runSeed = Number(arg('seed', 1));
const bound = Number(arg('bound', 5000));
const only = arg('reader');
const single = arg('case');
// Heap of each worker; pictures and files are external memory, bounded by their sizes.
const HEAP_MB = 512;
const failures = path.join(process.env.MERKALO_BUILD ?? path.join(here, '../../build'), 'fuzz-failures');

const images = imageSeeds();
const seedSets = { images, projects: await projectSeeds(images) };
const readers = READERS.filter((r) => !only || r.name === only);

function regressions(name) {
  const dir = path.join(here, 'regressions', name);
  if (!existsSync(dir)) return [];
  return readdirSync(dir).sort().map((file) => ({ name: file, bytes: new Uint8Array(readFileSync(path.join(dir, file))) }));
}

if (single !== undefined) {
  const r = readers[0];
  const c = makeCase(seedSets[r.seeds].map((s) => seed(s.name, s.bytes)), runSeed, r.name, Number(single));
  console.log(`${r.name} case ${single}: ${c.what} (${c.bytes.length} bytes)`);
  console.log(await r.run(c.bytes));
  process.exit(0);
}

/** Runs cases [from, cases) in a worker; resolves with the index to go on from, or none. */
function runWorker(reader, from, stats, withRegressions) {
  return new Promise((resolve) => {
    const worker = new Worker(path.join(here, 'worker.mjs'), {
      workerData: {
        reader: reader.name, seeds: seedSets[reader.seeds].map((s) => ({ name: s.name, bytes: s.bytes })), runSeed,
        from, to: cases, regressions: withRegressions ? regressions(reader.name) : [],
      },
      resourceLimits: { maxOldGenerationSizeMb: HEAP_MB },
    });
    let current = from;
    // The worker's start (imports, seeds) does not count to its first case.
    let startedAt = Date.now() + 30000;
    let settled = false;
    const finish = (next) => {
      if (settled) return;
      settled = true;
      clearInterval(watch);
      resolve(next);
    };
    const keep = (index, what, reason, bytes) => {
      stats.failed.push(`case ${index} (${what}): ${reason}`);
      if (bytes) {
        mkdirSync(failures, { recursive: true });
        const file = path.join(failures, `${reader.name}-${runSeed}-${index}.bin`);
        writeFileSync(file, bytes);
        stats.failed.push(`  kept as ${file}`);
      }
    };
    const watch = setInterval(() => {
      if (Date.now() - startedAt <= bound) return;
      keep(current, 'hang', `no result within ${bound} ms`, makeCase(seedSets[reader.seeds].map((s) => seed(s.name, s.bytes)), runSeed, reader.name, current).bytes);
      worker.terminate();
      finish(current + 1);
    }, 100);
    worker.on('message', (m) => {
      if (m.type === 'start') {
        current = m.index;
        startedAt = Date.now();
      } else if (m.type === 'done' || m.type === 'fail') {
        stats.cases += 1;
        stats.slowest = Math.max(stats.slowest, m.ms);
        const outcome = m.type === 'done' ? m.outcome : 'FAILED';
        stats.outcomes.set(outcome, (stats.outcomes.get(outcome) ?? 0) + 1);
        if (m.type === 'fail') keep(m.index, m.what, m.reason, m.bytes);
        startedAt = Date.now();
      } else if (m.type === 'end') {
        finish(undefined);
      }
    });
    worker.on('error', (error) => {
      keep(current, 'worker died', String(error), undefined);
      finish(current + 1);
    });
    worker.on('exit', () => finish(undefined));
  });
}

async function fuzz(reader) {
  const stats = { cases: 0, slowest: 0, outcomes: new Map(), failed: [] };
  const started = performance.now();
  let from = 0;
  let first = true;
  while (from !== undefined && from < cases) {
    from = await runWorker(reader, from, stats, first);
    first = false;
  }
  stats.seconds = (performance.now() - started) / 1000;
  return stats;
}

const results = await Promise.all(readers.map(fuzz));
let bad = 0;
console.log(`seed ${runSeed}, ${cases} cases per reader, bound ${bound} ms per case, heap ${HEAP_MB} MiB per worker`);
console.log(`${'reader'.padEnd(14)} ${'cases'.padStart(7)} ${'seconds'.padStart(8)} ${'cases/s'.padStart(8)} ${'slowest'.padStart(9)}  outcomes`);
for (const [i, r] of readers.entries()) {
  const s = results[i];
  const outcomes = [...s.outcomes].sort((a, b) => b[1] - a[1]).map(([k, v]) => `${v} ${k}`).join('; ');
  console.log(`${r.name.padEnd(14)} ${String(s.cases).padStart(7)} ${s.seconds.toFixed(1).padStart(8)} ${String(Math.round(s.cases / s.seconds)).padStart(8)} ${`${s.slowest.toFixed(0)} ms`.padStart(9)}  ${outcomes}`);
  for (const f of s.failed) console.log(`  ${f}`);
  bad += s.failed.length;
}
console.log(`peak memory of the run: ${Math.round(process.resourceUsage().maxRSS / 1024)} MiB`);
console.log(bad ? 'FAILED' : 'no failure, hang or undocumented result');
process.exit(bad ? 1 : 0);
