// Benchmark: the host's peak memory while page script asks for 64 and for 256 pieces of 16 MiB
// of an announced file at once (see parallel-reads.cpp). Builds the executable in the build
// folder (MERKALO_BUILD, or BUILD relative to the repository; default build/) and runs each case
// under xvfb-run in a process of its own.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
execFileSync('cmake', ['--build', build, '--target', 'parallel_reads_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
for (const reads of process.argv.length > 2 ? process.argv.slice(2) : ['64', '256']) {
  execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'parallel_reads_bench'), reads], {
    stdio: 'inherit',
  });
}
