// Marking editor on photos stored sideways: the editor shows the upright picture, and marks are
// fractions of it, the same picture the tile and the report use.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { addFiles, openOn, drag, look, assertMark } from './editor-fixtures.mjs';

// Upright 300 × 200: the left third light, the rest dark, so a turn shows.
const W = 300;
const H = 200;
function picture() {
  const px = new Uint8Array(W * H * 4);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      const light = x < W / 3;
      px[i] = light ? 230 : 30;
      px[i + 1] = light ? 220 : 40;
      px[i + 2] = light ? 200 : 90;
      px[i + 3] = 255;
    }
  }
  return px;
}

let tmp;
let app;
let page;
const files = [];
before(async () => {
  tmp = tempDir();
  for (const [name, format, orientation, type] of [
    ['side-6.jpg', 'jpeg', 6, 'image/jpeg'],
    ['side-8.png', 'png', 8, 'image/png'],
  ]) {
    const f = makeImage(tmp.dir, { name, format, w: W, h: H, orientation, pixels: picture() });
    files.push({ name, type, b64: readFileSync(f.file).toString('base64') });
  }
  app = await openApp();
  page = app.page;
  await addFiles(page, files);
});
after(async () => {
  await app?.close();
  tmp?.remove();
});

/** Mean brightness of the canvas in a box given in fractions. */
function brightness(x0, y0, x1, y1) {
  return page.evaluate(({ x0, y0, x1, y1 }) => {
    const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
    const x = Math.round(x0 * c.width);
    const y = Math.round(y0 * c.height);
    const d = c.getContext('2d').getImageData(x, y, Math.round(x1 * c.width) - x, Math.round(y1 * c.height) - y).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum += d[i];
    return sum / (d.length / 4);
  }, { x0, y0, x1, y1 });
}

test('a sideways photo is edited upright and its marks are upright fractions', async () => {
  for (const [i, f] of files.entries()) {
    await openOn(page, i);
    const view = await look(page, i);
    assert.deepEqual(view.canvas, [1920, 1280], `${f.name}: landscape as it stands upright`);
    assert.ok((await brightness(0.02, 0.1, 0.3, 0.9)) > 180, `${f.name}: the light third is on the left`);
    assert.ok((await brightness(0.4, 0.1, 0.98, 0.9)) < 60, `${f.name}: the rest is dark`);
    // A rectangle around the light third, as the user sees it.
    await page.evaluate(() => document.querySelector('#editor input[value="rect"]').click());
    await drag(page, [0, 0], [1 / 3, 1]);
    await page.click('#apply');
    const [mark] = (await look(page, i)).marks;
    assertMark(mark, ['rect', 'red', 0, 0, 1 / 3, 1]);
    // The tile overlay covers the upright thumbnail, which has the same proportions.
    const tile = await page.evaluate(async (i) => {
      const { state } = await import('./app.js');
      const t = state.photos[i].tile;
      const img = t.querySelector('img.thumb');
      const layer = t.querySelector('canvas.marks');
      return { thumb: [img.naturalWidth, img.naturalHeight], layer: [layer.width, layer.height] };
    }, i);
    assert.deepEqual(tile.layer, tile.thumb);
    assert.ok(tile.thumb[0] > tile.thumb[1], 'the thumbnail is upright too');
  }
  assert.deepEqual(app.errors, []);
});
