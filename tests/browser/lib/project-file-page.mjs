// The page the project file tests work in: real JPEG, PNG and WebP pictures made by ImageMagick,
// and `window.pf` with them and the helpers both files use.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from './browser.mjs';

const exec = promisify(execFile);

/** The three photos every project file test has: name, ImageMagick arguments, file name. */
const PHOTOS = [
  ['jpeg', ['-size', '64x48', 'gradient:red-blue'], 'a.jpg'],
  ['png', ['-size', '50x40', 'xc:green'], 'a.png'],
  ['webp', ['-size', '40x30', 'gradient:yellow-navy'], 'a.webp'],
];

/**
 * Opens the app with `window.pf`: `blob(name, type)`, the photos `jpeg`, `png` and `webp`,
 * `b64` (each picture's Base64), `bytes(blob)`, `same(a, b)` and `saved(name)` (the project as
 * the writer writes it, as a File). `more` adds pictures as rows like those of PHOTOS. The app
 * comes back with `pictures`, each picture's Base64 by name.
 * @param {[string, string[], string][]} [more]
 */
export async function openProjectFilePage(more = []) {
  /** @type {Record<string, string>} */
  const pictures = {};
  const dir = await mkdtemp(path.join(tmpdir(), 'merkalo-pf-'));
  try {
    for (const [name, args, file] of [...PHOTOS, ...more]) {
      await exec('/usr/bin/convert', [...args, path.join(dir, file)]);
      pictures[name] = (await readFile(path.join(dir, file))).toString('base64');
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
  const app = await openApp();
  await app.page.evaluate((pictures) => {
    const blob = (name, type) => new Blob([Uint8Array.from(atob(pictures[name]), (c) => c.charCodeAt(0))], { type });
    window.pf = {
      blob,
      jpeg: blob('jpeg', 'image/jpeg'),
      png: blob('png', 'image/png'),
      webp: blob('webp', 'image/webp'),
      b64: pictures,
      async bytes(b) {
        return Array.from(new Uint8Array(await b.arrayBuffer()));
      },
      async same(a, b) {
        const [x, y] = [new Uint8Array(await a.arrayBuffer()), new Uint8Array(await b.arrayBuffer())];
        return x.length === y.length && x.every((v, i) => v === y[i]);
      },
      /** The project written by the project writer, as a File. */
      async saved(name = 'p.merkalobilder') {
        const { prepareProject, writeProject } = await import('./app.js');
        const chunks = [];
        await writeProject(prepareProject(), async (b) => { chunks.push(b.slice()); });
        return new File(chunks, name);
      },
    };
  }, pictures);
  return Object.assign(app, { pictures });
}
