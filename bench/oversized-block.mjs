// Benchmark: the host's peak memory while it refuses a 512 MiB block (see oversized-block.cpp),
// once through the page's bridge and once as a page script's own request. Builds the
// executable in the build folder (MERKALO_BUILD, or BUILD relative to the repository; default
// build/) and runs each case under xvfb-run in a process of its own.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
execFileSync('cmake', ['--build', build, '--target', 'oversized_block_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
for (const how of ['invoke', 'fetch']) {
  execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'oversized_block_bench'), how, ...process.argv.slice(2)], {
    stdio: 'inherit',
  });
}
