// The picture of a photo, in headless Chromium: for every orientation its bytes may carry and
// every turn of the photo, each way of drawing it (whole, reduced while decoding, scaled before
// turning, turned by a quarter in the editor) gives the upright original turned.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';

const W = 48;
const H = 32;
const ORIENTATIONS = [1, 2, 3, 4, 5, 6, 7, 8];
const TURNS = [0, 1, 2, 3];
let tmp;
let app;
const files = [];

before(async () => {
  tmp = tempDir('merkalo-picture-');
  for (const format of ['png', 'webp', 'jpeg']) {
    for (const o of ORIENTATIONS) {
      const ext = format === 'jpeg' ? 'jpg' : format;
      files.push(makeImage(tmp.dir, { name: `${format}-${o}.${ext}`, format, w: W, h: H, orientation: o }));
    }
  }
  app = await openApp();
  for (const f of files) {
    await app.page.evaluate(({ name, b64 }) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      (/** @type {any} */ (window).fixtures ??= {})[name] = new Blob([bytes]);
    }, { name: f.name, b64: readFileSync(f.file).toString('base64') });
  }
});

after(async () => {
  await app?.close();
  tmp?.remove();
});

/**
 * RGBA pixels of a w × h picture turned `turns` quarter turns clockwise, worked out here on the
 * numbers, independently of any drawing surface.
 * @param {Uint8Array} px
 * @param {number} w
 * @param {number} h
 * @param {number} turns
 */
function turned(px, w, h, turns) {
  let cur = px;
  for (let t = 0; t < turns; t++) {
    const out = new Uint8Array(cur.length);
    // Clockwise: the new picture is h wide; its pixel (x, y) is the old one at (y, h − 1 − x).
    for (let y = 0; y < w; y++) {
      for (let x = 0; x < h; x++) out.set(cur.subarray(((h - 1 - x) * w + y) * 4, ((h - 1 - x) * w + y) * 4 + 4), (y * h + x) * 4);
    }
    cur = out;
    [w, h] = [h, w];
  }
  return { size: [w, h], px: cur };
}

const bytes = (b64) => Uint8Array.from(Buffer.from(b64, 'base64'));

/**
 * Draws every fixture at every turn in the page, each way a caller draws a photo, and returns
 * sizes and pixels (Base64).
 */
async function drawn(names) {
  return app.page.evaluate(async ({ names, turns, edge }) => {
    const meta = await import('/image-meta.js');
    const pixels = (/** @type {any} */ source) => {
      const canvas = new OffscreenCanvas(source.width, source.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(source, 0, 0);
      return btoa(String.fromCharCode(...ctx.getImageData(0, 0, canvas.width, canvas.height).data));
    };
    const out = [];
    for (const name of names) {
      for (const turn of turns) {
        const picture = meta.Picture.of({ blob: window.fixtures[name], turn });
        const whole = await picture.upright();
        // The tile's way: decoded as stored onto a surface, then the steps on that surface.
        const { bitmap, steps } = await picture.decoded();
        const stored = new OffscreenCanvas(bitmap.width, bitmap.height);
        stored.getContext('2d').drawImage(bitmap, 0, 0);
        bitmap.close();
        const tile = meta.uprightSurface(stored, steps);
        // The editor's way: the picture of the turn before, turned a quarter on; and back.
        const before = await meta.Picture.of({ blob: window.fixtures[name], turn: (turn + 3) % 4 }).upright();
        const after = await meta.Picture.of({ blob: window.fixtures[name], turn: (turn + 1) % 4 }).upright();
        const onward = meta.turnedSurface(before, 1);
        const back = meta.turnedSurface(after, -1);
        // The report's way: decoded straight at half the longer edge.
        const reduced = await picture.uprightAt(edge);
        out.push({
          name,
          turn,
          whole: { size: [whole.width, whole.height], px: pixels(whole) },
          tile: { size: [tile.width, tile.height], px: pixels(tile) },
          onward: { size: [onward.width, onward.height], px: pixels(onward) },
          back: { size: [back.width, back.height], px: pixels(back) },
          reduced: { size: [reduced.bitmap.width, reduced.bitmap.height], full: [reduced.full.width, reduced.full.height], px: pixels(reduced.bitmap) },
        });
        for (const b of [whole, before, after, reduced.bitmap]) b.close();
      }
    }
    return out;
  }, { names, turns: TURNS, edge: W / 2 });
}

test('lossless pictures in every orientation and at every turn are the original turned, whichever way they are drawn', async () => {
  const chosen = files.filter((f) => f.format !== 'jpeg');
  const got = await drawn(chosen.map((f) => f.name));
  for (const r of got) {
    const want = turned(pattern(W, H), W, H, r.turn);
    for (const way of ['whole', 'tile', 'onward', 'back']) {
      assert.deepEqual(r[way].size, want.size, `${r.name}, turn ${r.turn}, ${way}: size`);
      assert.deepEqual(bytes(r[way].px), want.px, `${r.name}, turn ${r.turn}, ${way}: pixels`);
    }
  }
});

test('a JPEG in every orientation and at every turn is its untagged picture turned, whichever way it is drawn', async () => {
  const chosen = files.filter((f) => f.format === 'jpeg');
  const got = await drawn(chosen.map((f) => f.name));
  // The untagged JPEG's own upright pixels: JPEG may round, but every orientation the same way.
  const reference = bytes(got.find((r) => r.name === 'jpeg-1.jpg' && r.turn === 0).whole.px);
  for (const r of got) {
    const want = turned(reference, W, H, r.turn);
    for (const way of ['whole', 'tile', 'onward', 'back']) {
      assert.deepEqual(r[way].size, want.size, `${r.name}, turn ${r.turn}, ${way}: size`);
      assert.deepEqual(bytes(r[way].px), want.px, `${r.name}, turn ${r.turn}, ${way}: pixels`);
    }
  }
});

test('a picture decoded at a smaller edge is upright and turned, and knows the size it has whole', async () => {
  const got = await drawn(files.map((f) => f.name));
  for (const r of got) {
    const whole = r.turn % 2 === 0 ? [W, H] : [H, W];
    assert.deepEqual(r.reduced.full, whole, `${r.name}, turn ${r.turn}: the size whole`);
    assert.deepEqual(r.reduced.size, whole.map((side) => side / 2), `${r.name}, turn ${r.turn}: the size decoded`);
    // Halved, each 8 × 8 block is 4 × 4: its middle keeps the block's colour, give or take the
    // scaler's and JPEG's rounding.
    const want = turned(pattern(W, H), W, H, r.turn);
    const have = bytes(r.reduced.px);
    const [w, h] = r.reduced.size;
    let most = 0;
    for (let y = 1; y < h; y += 4) {
      for (let x = 1; x < w; x += 4) {
        for (let c = 0; c < 3; c++) most = Math.max(most, Math.abs(have[(y * w + x) * 4 + c] - want.px[(2 * y * want.size[0] + 2 * x) * 4 + c]));
      }
    }
    assert.ok(most <= 12, `${r.name}, turn ${r.turn}: the reduced picture differs by ${most}`);
  }
});
