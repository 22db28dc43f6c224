// Runs the cases of one reader and reports each; the parent watches the time of every case.
import { parentPort, workerData } from 'node:worker_threads';
import { READERS, Failure } from './readers.mjs';
import { makeCase } from './mutations.mjs';
import { seed } from './seeds.mjs';

const { reader: name, seeds: raw, runSeed, from, to, regressions } = workerData;
const reader = READERS.find((r) => r.name === name);
const seeds = raw.map((s) => seed(s.name, s.bytes));

async function one(index, what, bytes) {
  parentPort.postMessage({ type: 'start', index });
  const started = performance.now();
  try {
    const outcome = await reader.run(bytes);
    parentPort.postMessage({ type: 'done', index, outcome, ms: performance.now() - started });
  } catch (error) {
    const reason = error instanceof Failure ? error.message : `escaped: ${error?.stack ?? error}`;
    parentPort.postMessage({ type: 'fail', index, what, reason, bytes, ms: performance.now() - started });
  }
}

for (const r of regressions) await one(-1, `regression ${r.name}`, r.bytes);
for (let i = from; i < to; i++) {
  const c = makeCase(seeds, runSeed, name, i);
  await one(i, c.what, c.bytes);
}
parentPort.postMessage({ type: 'end' });
