// Runs every benchmark script in this folder, one after the other, each in its own process.
import { readdirSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const scripts = readdirSync(here)
  .filter((f) => f.endsWith('.mjs') && f !== 'run.mjs')
  .sort();
// The large project at a size that keeps a full run reasonable; 100 or 500 are run alone
// (node bench/large-project.mjs --photos 500, or make bench-large-project PHOTOS=500).
const args = { 'large-project.mjs': ['--photos', process.env.LARGE_PROJECT_PHOTOS ?? '40'] };
let failed = 0;
for (const script of scripts) {
  console.log(`\n== ${script}`);
  const result = spawnSync(process.execPath, [path.join(here, script), ...(args[script] ?? [])], { stdio: 'inherit' });
  if (result.status !== 0) failed += 1;
}
process.exit(failed ? 1 : 0);
