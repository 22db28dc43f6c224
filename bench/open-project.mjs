// Benchmark: "Öffnen" of a project of 12-megapixel JPEGs (made by ImageMagick, every fourth one
// sideways by its EXIF orientation, every fifth turned by the user), read from memory in headless
// Chromium and in the real host's WebKitGTK under Xvfb with the same page script
// (lib/open-project-page.js). Prints the time per opening and per photo.
// Usage: node bench/open-project.mjs [photos] [rounds] (default 100 and 3).
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { cachedPhotos } from './lib/photos.mjs';
import { inBothEngines } from './lib/both-engines.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.MERKALO_BUILD ?? path.resolve(root, process.env.BUILD ?? 'build');
const COUNT = Number(process.argv[2] ?? 100);
const ROUNDS = Number(process.argv[3] ?? 3);

async function main() {
  const files = await cachedPhotos(path.join(tmpdir(), 'merkalo-bench-open-4000x3000'), ['aufrecht.jpg', 'seitlich.jpg'], {
    size: () => [4000, 3000],
    tags: (i) => ['-DateTimeOriginal=2026:05:01 10:00:00', ...(i === 1 ? ['-Orientation#=6'] : [])],
  });
  const photos = await Promise.all(files.map(async (f) => (await readFile(f)).toString('base64')));
  const body = `const PHOTOS = ${JSON.stringify(photos)}; const COUNT = ${COUNT}; const ROUNDS = ${ROUNDS};
${await readFile(path.join(root, 'bench/lib/open-project-page.js'), 'utf8')}`;

  const { chromium, webkit } = await inBothEngines(body, build);

  console.log(`opening a project of ${COUNT} photos of 4000 × 3000 pixels, median of ${ROUNDS} rounds`);
  for (const [name, r] of [['WebKitGTK (host)', webkit], ['Chromium (headless)', chromium]]) {
    console.log(`  ${name.padEnd(20)} ${(r.medianMs / 1000).toFixed(2)} s (${Math.round(r.medianMs / COUNT)} ms per photo; ${r.fileMiB} MiB, rounds ${r.ms.join(', ')} ms)`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
