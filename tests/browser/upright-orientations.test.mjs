// The upright picture of every orientation, in headless Chromium, against the upright original.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';

const W = 48;
const H = 32;
let tmp;
let app;
const files = [];

before(async () => {
  tmp = tempDir();
  for (const format of ['jpeg', 'png', 'webp', 'webp-lossy']) {
    for (let o = 1; o <= 8; o++) {
      const ext = format.startsWith('webp') ? 'webp' : format;
      files.push(makeImage(tmp.dir, { name: `${format}-${o}.${ext}`, format, w: W, h: H, orientation: o, date: '2022:08:08 08:08:08' }));
    }
  }
  for (const o of [1, 6, 7]) files.push(makeImage(tmp.dir, { name: `alpha-${o}.png`, format: 'png', w: W, h: H, orientation: o, alpha: true }));
  files.push(...repeatedExif(files.find((f) => f.name === 'png-6.png').file));
  files.push(makeImage(tmp.dir, { name: 'big-6.jpg', format: 'jpeg', w: 3000, h: 4000, orientation: 6, pixels: pattern(3000, 4000, { block: 1000 }) }));
  app = await openApp();
  // The page's policy allows no fetching; the files go in as Blobs made in the page.
  for (const f of files) {
    await app.page.evaluate(({ name, b64 }) => {
      const bin = atob(b64);
      const bytes = Uint8Array.from(bin, (c) => c.charCodeAt(0));
      (/** @type {any} */ (window).fixtures ??= {})[name] = new Blob([bytes]);
    }, { name: f.name, b64: readFileSync(f.file).toString('base64') });
  }
});

/** The PNG with its eXIf chunk repeated once and twice, right behind itself. */
function repeatedExif(file) {
  const bytes = readFileSync(file);
  const at = bytes.indexOf('eXIf') - 4;
  const chunk = bytes.subarray(at, at + 12 + bytes.readUInt32BE(at));
  return [2, 3].map((times) => {
    const name = `png-6-exif-${times}.png`;
    const out = path.join(tmp.dir, name);
    writeFileSync(out, Buffer.concat([bytes.subarray(0, at), ...Array(times).fill(chunk), bytes.subarray(at + chunk.length)]));
    return { name, file: out, format: 'png-repeated' };
  });
}

after(async () => {
  await app?.close();
  tmp?.remove();
});

/** Decodes each fixture upright in the page and returns its size and RGBA pixels. */
async function upright(names, plain = false) {
  return app.page.evaluate(async ({ names, plain }) => {
    const { displayBitmap } = await import('/image-meta.js');
    const out = [];
    for (const name of names) {
      const blob = window.fixtures[name];
      const bitmap = plain ? await createImageBitmap(blob) : await displayBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      bitmap.close();
      const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      out.push({ name, width: canvas.width, height: canvas.height, pixels: btoa(String.fromCharCode(...data)) });
    }
    return out;
  }, { names, plain });
}

const bytes = (b64) => Uint8Array.from(Buffer.from(b64, 'base64'));

test('every orientation in PNG and lossless WebP gives exactly the upright original', async () => {
  const chosen = files.filter((f) => f.format === 'png' || f.format === 'webp');
  const got = await upright(chosen.map((f) => f.name));
  for (const [i, f] of chosen.entries()) {
    assert.deepEqual([got[i].width, got[i].height], [W, H], `${f.name}: upright size`);
    assert.deepEqual(bytes(got[i].pixels), pattern(W, H, { alpha: !!f.alpha }), `${f.name}: pixels`);
  }
});

test('a PNG with its orientation in two or three eXIf chunks is turned once', async () => {
  const chosen = files.filter((f) => f.format === 'png-repeated');
  const got = await upright(chosen.map((f) => f.name));
  for (const [i, f] of chosen.entries()) {
    assert.deepEqual([got[i].width, got[i].height], [W, H], `${f.name}: upright size`);
    assert.deepEqual(bytes(got[i].pixels), pattern(W, H), `${f.name}: pixels`);
  }
});

test('every JPEG orientation gives the pixels of the untagged upright JPEG', async () => {
  const chosen = files.filter((f) => f.format === 'jpeg' && f.w === W);
  const got = await upright(chosen.map((f) => f.name));
  const reference = bytes(got[0].pixels);
  // The reference itself is the pattern, within JPEG's error.
  const ideal = pattern(W, H);
  assert.ok(reference.every((v, j) => Math.abs(v - ideal[j]) <= 6));
  for (const [i, f] of chosen.entries()) {
    assert.deepEqual([got[i].width, got[i].height], [W, H], `${f.name}: upright size`);
    assert.deepEqual(bytes(got[i].pixels), reference, `${f.name}: pixels`);
  }
});

test('lossy WebP is turned like the others', async () => {
  const chosen = files.filter((f) => f.format === 'webp-lossy');
  const got = await upright(chosen.map((f) => f.name));
  const ideal = pattern(W, H);
  for (const [i, f] of chosen.entries()) {
    assert.deepEqual([got[i].width, got[i].height], [W, H], f.name);
    const px = bytes(got[i].pixels);
    let diff = 0;
    for (let j = 0; j < px.length; j++) diff += Math.abs(px[j] - ideal[j]);
    assert.ok(diff / px.length < 8, `${f.name}: mean difference ${diff / px.length}`);
  }
});

test('a 4000 × 3000 JPEG stored sideways with orientation 6 becomes 3000 × 4000, turned once', async () => {
  const [got] = await app.page.evaluate(async () => {
    const { displayBitmap } = await import('/image-meta.js');
    const blob = window.fixtures['big-6.jpg'];
    const bitmap = await displayBitmap(blob);
    const canvas = new OffscreenCanvas(3, 4);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0, 3, 4); // one pixel per 1000 × 1000 block
    const size = [bitmap.width, bitmap.height];
    bitmap.close();
    return [{ size, data: Array.from(ctx.getImageData(0, 0, 3, 4).data) }];
  });
  assert.deepEqual(got.size, [3000, 4000]);
  const ideal = pattern(3, 4, { block: 1 });
  for (let j = 0; j < ideal.length; j++) assert.ok(Math.abs(got.data[j] - ideal[j]) <= 8, `block value ${j}`);
});
