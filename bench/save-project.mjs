// Benchmark: "Speichern" of a large project (see save-project.cpp). Builds the
// benchmark executable in the build folder (MERKALO_BUILD, or BUILD, default build/) and runs
// it under xvfb-run; arguments are passed on (number of photos, MB per photo, folder).
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
execFileSync('cmake', ['--build', build, '--target', 'save_project_bench'], { stdio: ['ignore', 'ignore', 'inherit'] });
execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', path.join(build, 'save_project_bench'), ...process.argv.slice(2)], {
  stdio: 'inherit',
});
