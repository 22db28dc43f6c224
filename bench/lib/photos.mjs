// Photo-like JPEGs for the benchmarks, made by ImageMagick once and kept in a cache folder.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';

export const exec = promisify(execFile);
export const CONVERT = '/usr/bin/convert';
export const MiB = 1048576;

/**
 * The files `names` in `dir`, making those that are missing: smooth colour fields with grain of
 * `size(i)` pixels, JPEG at quality 92, then tagged by exiftool with the options `tags(i)`.
 * @param {string} dir
 * @param {string[]} names
 * @param {{ size: (i: number) => number[], tags: (i: number) => string[] }} how
 * @returns {Promise<string[]>} the paths, in the order of `names`
 */
export async function cachedPhotos(dir, names, { size, tags }) {
  await mkdir(dir, { recursive: true });
  const missing = names.filter((n) => !existsSync(path.join(dir, n)));
  const t = performance.now();
  await Promise.all(missing.map(async (name) => {
    const i = names.indexOf(name);
    const [w, h] = size(i);
    const file = path.join(dir, name);
    await exec(CONVERT, [
      '-seed', String(i + 1), '-size', `${w / 8}x${h / 8}`, 'xc:', '+noise', 'Random', '-blur', '0x3',
      '-resize', `${w}x${h}!`,
      '(', '-size', `${w}x${h}`, 'xc:gray50', '-attenuate', '0.3', '+noise', 'Gaussian', ')',
      '-compose', 'overlay', '-composite', '-quality', '92', file,
    ]);
    await exec('exiftool', ['-q', '-q', '-overwrite_original', ...tags(i), file]);
  }));
  if (missing.length) console.log(`made ${missing.length} photos in ${((performance.now() - t) / 1000).toFixed(1)} s (${dir})`);
  return names.map((n) => path.join(dir, n));
}
