// Benchmark: the recovery copy of a 500-photo project (see recovery-copy.cpp). Builds the
// benchmark executable in the build folder (MERKALO_BUILD, or BUILD, default build/) and runs
// it under xvfb-run; arguments are passed on (--drawing=cpu|gpu, number of photos).
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
execFileSync('cmake', ['--build', build, '--target', 'recovery_copy_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'recovery_copy_bench'), ...process.argv.slice(2)], {
  stdio: 'inherit',
});
