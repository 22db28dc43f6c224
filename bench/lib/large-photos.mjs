// Distinct 12-megapixel camera-like JPEGs for the large-project benchmark, made by ImageMagick a
// few at a time and kept in a cache folder for the next run: colour fields with grain of their
// own per file (about 3.4 MB each), a capture date, and every fourth one stored sideways
// (4000 × 3000 with the EXIF orientation 6), as a camera held upright writes it.
import { mkdir, rename } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { exec, CONVERT } from './photos.mjs';

export const WIDTH = 4000;
export const HEIGHT = 3000;
const AT_ONCE = 6;

export const photoName = (i) => `foto-${String(i + 1).padStart(4, '0')}.jpg`;
export const sideways = (i) => i % 4 === 3;

async function make(file, i) {
  const part = `${file}.part.jpg`;
  await exec(CONVERT, [
    '-seed', String(i + 1), '-size', `${WIDTH / 8}x${HEIGHT / 8}`, 'xc:', '+noise', 'Random', '-blur', '0x3',
    '-resize', `${WIDTH}x${HEIGHT}!`,
    '(', '-size', `${WIDTH}x${HEIGHT}`, 'xc:gray50', '-seed', String(i + 7919), '-attenuate', '0.3', '+noise', 'Gaussian', ')',
    '-compose', 'overlay', '-composite', '-quality', '90', part,
  ]);
  const day = String((i % 28) + 1).padStart(2, '0');
  await exec('exiftool', ['-q', '-q', '-overwrite_original', '-n', `-Orientation=${sideways(i) ? 6 : 1}`,
    `-DateTimeOriginal=2026:05:${day} ${String(8 + (i % 10)).padStart(2, '0')}:00:00`, part]);
  // Only whole files under the final name, so that a stopped run leaves no half photo behind.
  await rename(part, file);
}

/** The first `count` photos in `dir`, making those that are missing. Resolves to their paths. */
export async function largePhotos(dir, count) {
  await mkdir(dir, { recursive: true });
  const files = Array.from({ length: count }, (_, i) => path.join(dir, photoName(i)));
  const missing = files.map((f, i) => [f, i]).filter(([f]) => !existsSync(f));
  const t = performance.now();
  let next = 0;
  const worker = async () => {
    while (next < missing.length) {
      const [file, i] = missing[next++];
      await make(file, i);
    }
  };
  await Promise.all(Array.from({ length: AT_ONCE }, worker));
  if (missing.length) console.log(`made ${missing.length} photos in ${((performance.now() - t) / 1000).toFixed(0)} s (${dir})`);
  return files;
}
