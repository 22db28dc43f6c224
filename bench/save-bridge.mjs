// Benchmark: 1 GiB through the real bridge beside dd (see save-bridge.cpp). Builds the
// benchmark executable in the build folder (MERKALO_BUILD, or BUILD relative to the
// repository, as the Makefile names it; default build/) and runs it under xvfb-run.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
execFileSync('cmake', ['--build', build, '--target', 'save_bridge_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'save_bridge_bench'), ...process.argv.slice(2)], {
  stdio: 'inherit',
});
