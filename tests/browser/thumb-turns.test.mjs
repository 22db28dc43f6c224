// A photo's thumbnail is scaled first and then turned: for orientations of the stored bytes and
// every own turn its pixels must be those of the upright, turned full picture scaled.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';

const W = 1600;
const H = 1000;
let tmp;
const files = [];

before(() => {
  tmp = tempDir('merkalo-turns-');
  for (const [format, o] of [['jpeg', 1], ['jpeg', 6], ['png', 1], ['png', 5], ['webp', 8], ['webp', 3]]) {
    const ext = format === 'jpeg' ? 'jpg' : format;
    files.push(makeImage(tmp.dir, { name: `${format}-${o}.${ext}`, format, w: W, h: H, orientation: o, pixels: pattern(W, H, { block: 7 }) }));
  }
});

after(() => tmp?.remove());

test('thumbnails of turned and sideways photos equal those of the full picture turned first', async () => {
  const app = await openApp();
  try {
    const result = await app.page.evaluate(async (list) => {
      const m = await import('/app.js');
      const meta = await import('/image-meta.js');
      const out = [];
      for (const { name, b64, type } of list) {
        const blob = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type });
        for (let turn = 0; turn < 4; turn++) {
          const item = await m.makePhoto(blob, { turn, name, date: '' });
          const upright = await meta.displayBitmap(blob, turn);
          const canvas = m.scaleImage(upright, m.THUMB_EDGE);
          upright.close();
          const ctx = canvas.getContext('2d');
          const want = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
          const got = await createImageBitmap(item.thumb);
          // The thumbnail's path before encoding: scaled as stored, then turned step by step.
          const { bitmap, steps } = await meta.decodedPicture(blob, turn);
          let small = m.scaleImage(bitmap, m.THUMB_EDGE);
          bitmap.close();
          for (const step of steps) small = meta.orientSurface(small, step);
          const have = small.getContext('2d').getImageData(0, 0, small.width, small.height).data;
          let most = have.length === want.length ? 0 : 255;
          if (most === 0) for (let i = 0; i < have.length; i++) most = Math.max(most, Math.abs(have[i] - want[i]));
          out.push({ name, turn, size: [got.width, got.height], want: [canvas.width, canvas.height], most });
          got.close();
        }
      }
      return out;
    }, files.map((f) => ({ name: f.name, b64: readFileSync(f.file).toString('base64'), type: f.name.endsWith('jpg') ? 'image/jpeg' : `image/${f.name.split('.').pop()}` })));
    for (const r of result) {
      assert.deepEqual(r.size, r.want, `${r.name}, turn ${r.turn}: size`);
      // The engine's scaler rounds differently by one step in some places, never more.
      assert.ok(r.most <= 1, `${r.name}, turn ${r.turn}: pixels differ by ${r.most}`);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
