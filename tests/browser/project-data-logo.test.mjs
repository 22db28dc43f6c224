// The company logo with real images: choosing, reducing, replacing, refusing and removing it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';
import { openData, view, chooseLogo } from './project-data-page.mjs';

const NOT_IMAGE = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.';
const TOO_BIG_FILE = 'Bild fehlt oder überschreitet 32 MiB.';
const LOGO_TOO_LARGE = 'Das Logo ist zu groß.';

let tmp;
const f = {};

before(() => {
  tmp = tempDir('merkalo-logo-');
  f.wide = makeImage(tmp.dir, { name: 'wide.png', format: 'png', w: 3000, h: 1000, pixels: pattern(3000, 1000, { block: 100 }) }).file;
  f.small = makeImage(tmp.dir, { name: 'small.jpg', format: 'jpeg', w: 300, h: 100 }).file;
  f.tall = makeImage(tmp.dir, { name: 'tall.webp', format: 'webp', w: 200, h: 900, orientation: 6 }).file;
  f.text = path.join(tmp.dir, 'logo.png');
  writeFileSync(f.text, 'Kein Bild, nur Text mit der Endung .png und genug Zeichen.\n');
});

after(() => tmp?.remove());

test('a chosen logo becomes a PNG of at most 640 px with its data URL, shown in the logo row', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await chooseLogo(page, f.wide);
    let s = await view(page);
    assert.deepEqual(s.logo, { type: 'image/png', size: [640, 213], srcMatches: true });
    assert.match(s.imgSrc, /^data:image\/png;base64,iVBORw0KGgo/);
    assert.equal(s.chooseShown, false);
    assert.equal(s.rowShown, true);
    assert.equal(s.dirty, true);
    assert.equal(JSON.parse(s.stored).logo, s.imgSrc);
    assert.equal(s.notice, null);
    // The busy dialog gave the focus back to a button that is gone now; it lands on "Ändern".
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'change-logo');

    // "Ändern": a small JPEG keeps its size, but is a PNG now.
    await chooseLogo(page, f.small, '#change-logo');
    s = await view(page);
    assert.deepEqual(s.logo, { type: 'image/png', size: [300, 100], srcMatches: true });
    // An upright-turned WebP is reduced after turning.
    await chooseLogo(page, f.tall, '#change-logo');
    s = await view(page);
    assert.deepEqual(s.logo, { type: 'image/png', size: [142, 640], srcMatches: true });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a refused file leaves the previous logo in place and says why', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await chooseLogo(page, f.small);
    const before = await view(page);
    // A file above 32 MiB that begins like a PNG.
    // Handed over as a file: sending 32 MiB through the driver can outlast its timeout.
    const huge = path.join(tmp.dir, 'riesig.png');
    writeFileSync(huge, Buffer.concat([readFileSync(f.wide).subarray(0, 64), Buffer.alloc(32 * 1048576 + 1 - 64)]));
    for (const [file, message] of [
      [f.text, NOT_IMAGE],
      [huge, TOO_BIG_FILE],
    ]) {
      await chooseLogo(page, file, '#change-logo');
      const s = await view(page);
      assert.equal(s.notice, message);
      assert.equal(s.imgSrc, before.imgSrc);
      assert.equal(s.stored, before.stored);
    }
    // Without a logo, a refused file keeps "Firmenlogo hinzufügen".
    await page.click('#remove-logo');
    await chooseLogo(page, f.text);
    const s = await view(page);
    assert.equal(s.notice, NOT_IMAGE);
    assert.deepEqual([s.chooseShown, s.rowShown, s.logo], [true, false, null]);
  } finally {
    await app.close();
  }
});

test('embedded logo data above 2 MiB is refused; embedded data is kept as it came', async () => {
  const app = await openData();
  try {
    const { page } = app;
    const small = readFileSync(f.small).toString('base64');
    const result = await page.evaluate(async ({ small }) => {
      const w = /** @type {any} */ (window);
      const bytes = Uint8Array.from(atob(small), (c) => c.charCodeAt(0));
      const jpeg = new Blob([bytes], { type: 'image/jpeg' });
      const kept = await w.app.parseLogo(jpeg, { embedded: true });
      const fromText = await w.app.parseLogo(`data:image/jpeg;base64,${small}`, { embedded: true });
      // Padding after the end of a JPEG makes it big without changing the picture.
      const big = new Blob([bytes, new Uint8Array(2 * 1048576)], { type: 'image/jpeg' });
      let refused = null;
      try { await w.app.parseLogo(big, { embedded: true }); } catch (e) { refused = e.message; }
      return {
        kept: [kept.blob === jpeg, kept.src === `data:image/jpeg;base64,${small}`],
        fromText: [fromText.blob.type, fromText.blob.size === bytes.length, fromText.src === `data:image/jpeg;base64,${small}`],
        none: await w.app.parseLogo(null, { embedded: true }),
        refused,
      };
    }, { small });
    assert.deepEqual(result, { kept: [true, true], fromText: ['image/jpeg', true, true], none: null, refused: LOGO_TOO_LARGE });
  } finally {
    await app.close();
  }
});

test('removing the logo brings back "Firmenlogo hinzufügen" with the focus on it', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await chooseLogo(page, f.small);
    await page.evaluate(() => { /** @type {any} */ (window).app.state.markSaved(); });
    await page.click('#remove-logo');
    const s = await view(page);
    assert.deepEqual([s.chooseShown, s.rowShown, s.imgSrc, s.logo, s.dirty], [true, false, null, null, true]);
    assert.equal(JSON.parse(s.stored).logo, null);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'choose-logo');
  } finally {
    await app.close();
  }
});

test('the logo row as drawn: the image fits 47 px high, at most 51 % wide, on white', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await chooseLogo(page, f.wide);
    const box = await page.evaluate(() => {
      const row = document.getElementById('logo-row').getBoundingClientRect();
      const img = document.getElementById('logo-image');
      const r = img.getBoundingClientRect();
      const cs = getComputedStyle(img);
      return { rowHeight: row.height, height: r.height, widthShare: r.width / row.width, left: r.left - row.left, bg: cs.backgroundColor, fit: cs.objectFit, radius: cs.borderRadius, padding: cs.padding };
    });
    assert.equal(box.rowHeight, 48);
    assert.equal(box.height, 47);
    assert.ok(box.widthShare <= 0.51 + 1e-6, String(box.widthShare));
    assert.deepEqual([box.left, box.bg, box.fit, box.radius, box.padding], [0, 'rgb(255, 255, 255)', 'contain', '4px', '4px']);
    if (process.env.MERKALO_SHOTS) await page.locator('.side').screenshot({ path: path.join(process.env.MERKALO_SHOTS, 'logo-panel.png') });
  } finally {
    await app.close();
  }
});
