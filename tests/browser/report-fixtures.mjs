// Shared pieces of the report tests: real photos made with ImageMagick and exiftool, a page that
// has the pdf script loaded and can fetch them, and the outside checkers run on the PDFs written.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, readFile, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openApp } from './lib/browser.mjs';

const exec = promisify(execFile);
const CONVERT = '/usr/bin/convert';

/** Text written into every photo's EXIF block; it must never show up in a report. */
export const SECRET = 'MerkaloGeheim-GPS-7Q3x';

/** Runs a tool and returns its standard output. */
export async function run(cmd, args, options = {}) {
  const { stdout } = await exec(cmd, args, { maxBuffer: 256 * 1024 * 1024, ...options });
  return stdout;
}

/** Runs a tool that may fail; returns { code, stdout, stderr }. */
export async function runStatus(cmd, args) {
  try {
    const { stdout, stderr } = await exec(cmd, args, { maxBuffer: 64 * 1024 * 1024 });
    return { code: 0, stdout, stderr };
  } catch (e) {
    return { code: e.code, stdout: e.stdout ?? '', stderr: e.stderr ?? '' };
  }
}

// The upright picture every orientation case must come back as: light grey, a navy block at
// the top left, a green block at the bottom right.
// The grain pulls every colour a little towards the middle.
export const NAVY = [43, 57, 128];
export const GREEN = [43, 156, 72];
export const GREY = [191, 191, 191];

async function upright(file, w, h) {
  await run(CONVERT, [
    '-size', `${w}x${h}`, 'xc:#c8c8c8',
    '-fill', '#203080', '-draw', `rectangle 0,0 ${Math.round(w / 4) - 1},${Math.round(h / 4) - 1}`,
    '-fill', '#20a040', '-draw', `rectangle ${Math.round((3 * w) / 4)},${Math.round((3 * h) / 4)} ${w - 1},${h - 1}`,
    // Grain, so that the files carry real detail as photos do.
    '-seed', '7', '(', '-size', `${w}x${h}`, 'xc:', '+noise', 'Random', ')',
    '-compose', 'blend', '-define', 'compose:args=12', '-composite',
    file,
  ]);
}

async function tag(file, ...args) {
  await run('exiftool', ['-q', '-q', '-overwrite_original', ...args, file]);
}

const exifTags = [
  `-Artist=${SECRET}`,
  '-GPSLatitude=52.5163', '-GPSLatitudeRef=N', '-GPSLongitude=13.3777', '-GPSLongitudeRef=E',
  '-DateTimeOriginal=2026:12:14 09:30:00',
];

/**
 * The photo set. Each entry: file name, media type, upright size, and how it is stored.
 * `turn` is the ImageMagick operation that makes the stored pixels from the upright ones, so that
 * the EXIF `orientation` turns them back.
 */
export const PHOTOS = [
  { name: 'plain.jpg', type: 'image/jpeg', w: 640, h: 480, orientation: 1, turn: [] },
  { name: 'side6.jpg', type: 'image/jpeg', w: 360, h: 480, orientation: 6, turn: ['-rotate', '-90'] },
  { name: 'side8.png', type: 'image/png', w: 300, h: 420, orientation: 8, turn: ['-rotate', '90'] },
  { name: 'turn3.webp', type: 'image/webp', w: 480, h: 320, orientation: 3, turn: ['-rotate', '180'] },
  { name: 'mirror5.jpg', type: 'image/jpeg', w: 320, h: 400, orientation: 5, turn: ['-transpose'] },
  { name: 'big.jpg', type: 'image/jpeg', w: 2000, h: 1500, orientation: 1, turn: [] },
];

/** A PNG whose left half is transparent: it must come out white. */
export const ALPHA = { name: 'alpha.png', type: 'image/png', w: 400, h: 300 };
/** The logo: 640 × 160, transparent around a navy bar. */
export const LOGO = { name: 'logo.png', type: 'image/png', w: 640, h: 160 };

/** Marks every photo gets: a yellow box in the middle, a red arrow below it, a red ellipse top right. */
export const MARKS = [
  { type: 'rect', color: 'yellow', x1: 0.6, y1: 0.6, x2: 0.4, y2: 0.4 },
  { type: 'arrow', color: 'red', x1: 0.3, y1: 0.85, x2: 0.7, y2: 0.85 },
  { type: 'ellipse', color: 'red', x1: 0.6, y1: 0.1, x2: 0.9, y2: 0.3 },
];

/** Makes the photo set in `dir`. */
export async function makePhotos(dir) {
  const photo = async (p) => {
    const up = path.join(dir, `up-${p.name}.miff`);
    await upright(up, p.w, p.h);
    const file = path.join(dir, p.name);
    await run(CONVERT, [up, ...p.turn, ...(p.type === 'image/jpeg' ? ['-quality', '90'] : []), file]);
    await rm(up);
    await tag(file, ...exifTags, `-Orientation=${p.orientation}`, '-n');
  };
  await Promise.all(PHOTOS.map(photo));
  await run(CONVERT, [
    '-size', `${ALPHA.w}x${ALPHA.h}`, 'xc:none',
    '-fill', '#2040c0', '-draw', `rectangle ${ALPHA.w / 2},0 ${ALPHA.w - 1},${ALPHA.h - 1}`,
    `PNG32:${path.join(dir, ALPHA.name)}`,
  ]);
  await run(CONVERT, [
    '-size', `${LOGO.w}x${LOGO.h}`, 'xc:none',
    '-fill', '#1f3a5f', '-draw', 'roundrectangle 20,30 620,130 20,20',
    `PNG32:${path.join(dir, LOGO.name)}`,
  ]);
}

/**
 * Opens a blank page of the served interface with the pdf script loaded. Files of `dir` are
 * served under /fx/<name>; a POST to /out?name=<name> writes its body to `dir`.
 */
export async function openReportPage(dir) {
  const out = async (req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').searchParams.get('name'));
    const parts = [];
    for await (const c of req) parts.push(c);
    await writeFile(path.join(dir, name), Buffer.concat(parts));
    res.writeHead(204);
    res.end();
  };
  const blank = (_req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end('<!doctype html><meta charset="utf-8"><title>Bericht</title><body></body>');
  };
  const routes = { '/blank.html': blank, '/out': out };
  const app = await openApp({ path: 'blank.html', routes });
  // The photos under /fx/, answered by the browser context itself.
  await app.page.context().route('**/fx/**', async (route) => {
    const name = path.basename(new URL(route.request().url()).pathname);
    try {
      const body = await readFile(path.join(dir, name));
      await route.fulfill({ status: 200, body, contentType: 'application/octet-stream' });
    } catch {
      await route.fulfill({ status: 404 });
    }
  });
  await app.page.evaluate(async () => {
    // @ts-ignore
    window.pdf = await import('./pdf.js');
    /** Image data as the project holds it: the file's bytes with its media type. */
    // @ts-ignore
    window.imageData = async (name, type) => {
      const r = await fetch(`/fx/${name}`);
      if (!r.ok) throw new Error(`missing ${name}`);
      return new Blob([await r.arrayBuffer()], { type });
    };
    /**
     * Builds a report from photo descriptions and writes it to /out. Returns the length, the
     * progress calls, the number of sink calls and the error message if it failed.
     */
    // @ts-ignore
    window.buildReport = async (input, outName) => {
      const photos = [];
      for (const p of input.photos) {
        // @ts-ignore
        const blob = p.bytes ? new Blob([new Uint8Array(p.bytes)], { type: p.type }) : await window.imageData(p.name, p.type);
        photos.push({ blob, thumb: null, date: p.date ?? '', caption: p.caption ?? '', marks: p.marks ?? [], name: p.origin ?? p.name ?? '' });
      }
      // @ts-ignore
      const logo = input.logo ? await window.imageData(input.logo, 'image/png') : null;
      const chunks = [];
      const progress = [];
      let length = 0;
      let sent = 0;
      let error = null;
      try {
        // @ts-ignore
        length = await window.pdf.createPDF(
          { ...input, photos, logo, created: input.created ? new Date(input.created) : undefined },
          async (bytes) => {
            chunks.push(bytes);
            sent += bytes.length;
          },
          (i, n) => progress.push([i, n, sent]),
        );
      } catch (e) {
        error = e instanceof Error ? e.message : String(e);
      }
      if (outName) await fetch(`/out?name=${encodeURIComponent(outName)}`, { method: 'POST', body: new Blob(chunks) });
      return { length, sent, progress, error, calls: chunks.length };
    };
  });
  return app;
}

/** A fresh temporary folder. */
export function tempDir() {
  return mkdtemp(path.join(tmpdir(), 'merkalo-report-'));
}

/** `pdfimages -list` rows: { page, num, width, height, color, comp, bpc, enc, object }. */
export async function imageList(file) {
  const out = await run('pdfimages', ['-list', file]);
  return out
    .split('\n')
    .slice(2)
    .filter((l) => l.trim())
    .map((l) => {
      const f = l.trim().split(/\s+/);
      return { page: +f[0], num: +f[1], width: +f[3], height: +f[4], color: f[5], comp: +f[6], bpc: +f[7], enc: f[8], object: +f[10] };
    });
}

/** Reads a binary PPM (P6) into { width, height, data }. */
export function readPpm(buf) {
  let at = 0;
  const tokens = [];
  while (tokens.length < 4) {
    while (/\s/.test(String.fromCharCode(buf[at]))) at++;
    if (buf[at] === 0x23) {
      while (buf[at] !== 0x0a) at++;
      continue;
    }
    let t = '';
    while (!/\s/.test(String.fromCharCode(buf[at]))) t += String.fromCharCode(buf[at++]);
    tokens.push(t);
  }
  at++;
  const [magic, width, height] = tokens;
  if (magic !== 'P6') throw new Error(`not P6: ${magic}`);
  return { width: +width, height: +height, data: buf.subarray(at) };
}

/** Pixel of a decoded picture at fractions (fx, fy) of its size. */
export function pixelAt(img, fx, fy) {
  const x = Math.min(img.width - 1, Math.floor(fx * img.width));
  const y = Math.min(img.height - 1, Math.floor(fy * img.height));
  const i = 3 * (y * img.width + x);
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
}

/** Average colour over a small square around fractions (fx, fy): steadier under JPEG noise. */
export function colourAt(img, fx, fy, radius = 2) {
  const cx = Math.floor(fx * img.width);
  const cy = Math.floor(fy * img.height);
  const sum = [0, 0, 0];
  let n = 0;
  for (let y = cy - radius; y <= cy + radius; y++) {
    for (let x = cx - radius; x <= cx + radius; x++) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const i = 3 * (y * img.width + x);
      sum[0] += img.data[i];
      sum[1] += img.data[i + 1];
      sum[2] += img.data[i + 2];
      n++;
    }
  }
  return sum.map((s) => Math.round(s / n));
}

/** Whether colour `c` is within `tolerance` of `ref` in every channel. */
export function close(c, ref, tolerance = 40) {
  return c.every((v, i) => Math.abs(v - ref[i]) <= tolerance);
}

/** Extracts the images of a PDF as PPM and JPEG files; returns their decoded pictures in order. */
export async function extractImages(file, dir) {
  const prefix = path.join(dir, `img-${path.basename(file, '.pdf')}`);
  await run('pdfimages', [file, prefix]);
  await run('pdfimages', ['-j', file, `${prefix}-j`]);
  const list = await imageList(file);
  const pictures = [];
  for (let i = 0; i < list.length; i++) {
    const n = String(i).padStart(3, '0');
    pictures.push({ ...readPpm(await readFile(`${prefix}-${n}.ppm`)), jpeg: `${prefix}-j-${n}.jpg` });
  }
  return pictures;
}
