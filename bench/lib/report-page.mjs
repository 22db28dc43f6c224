// What the report benchmarks share: their photos and the routes of their page.
import { appendFile, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { cachedPhotos } from './photos.mjs';
import { uiDir } from '../../tests/browser/lib/browser.mjs';

const DISTINCT = 10;
export const PHOTO_WIDTH = 4000;
export const PHOTO_HEIGHT = 3000;

/**
 * `count` photo-like 12-megapixel JPEGs with EXIF and GPS, ten distinct ones repeated; every
 * third is a portrait shot, stored 4000 × 3000 like the others with EXIF orientation 6.
 * @param {number} count
 */
export async function reportPhotos(count) {
  const names = Array.from({ length: DISTINCT }, (_, i) => `photo-${String(i).padStart(2, '0')}.jpg`);
  const made = await cachedPhotos(path.join(tmpdir(), `merkalo-bench-${PHOTO_WIDTH}x${PHOTO_HEIGHT}`), names, {
    size: () => [PHOTO_WIDTH, PHOTO_HEIGHT],
    tags: (i) => ['-Artist=Bench', '-GPSLatitude=48.1', '-GPSLatitudeRef=N', `-Orientation=${i % 3 === 2 ? 6 : 1}`, '-n'],
  });
  return Array.from({ length: count }, (_, i) => made[i % DISTINCT]);
}

/** Serves block-sink.js, which the page imports as `/block-sink.js`. */
export async function blockSinkRoute(/** @type {any} */ _req, /** @type {any} */ res) {
  res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
  res.end(await readFile(new URL('./block-sink.js', import.meta.url)));
}

/**
 * The benchmark page's routes: an empty page, the program's own page (its policy as shipped but
 * for letting the page reach these routes), photo `i` of `files`, the page's sink
 * (`blockSink` of block-sink.js) and the blocks it sends, appended to the file `target` names
 * for the request's query.
 * @param {string[]} files
 * @param {(query: URLSearchParams) => string} target
 */
export function reportRoutes(files, target) {
  return {
    '/blank.html': (/** @type {any} */ _req, /** @type {any} */ res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><meta charset="utf-8"><title>Bench</title>');
    },
    '/program.html': async (/** @type {any} */ _req, /** @type {any} */ res) => {
      const page = await readFile(path.join(uiDir, 'index.html'), 'utf8');
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(page.replace('connect-src ', "connect-src 'self' "));
    },
    '/photo': async (/** @type {any} */ req, /** @type {any} */ res) => {
      const i = Number(new URL(req.url, 'http://x').searchParams.get('i'));
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      res.end(await readFile(files[i]));
    },
    '/block-sink.js': blockSinkRoute,
    '/block': async (/** @type {any} */ req, /** @type {any} */ res) => {
      const file = target(new URL(req.url, 'http://x').searchParams);
      for await (const c of req) await appendFile(file, c);
      res.writeHead(204);
      res.end();
    },
  };
}
