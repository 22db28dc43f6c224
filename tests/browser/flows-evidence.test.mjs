// The report as evidence, from the window: photos chosen with their own file names, "Deckblatt" and
// "Fotoverzeichnis" switched on, the PDF and the project file saved; the fingerprints in the
// index must be those of the photo bytes that an independent reader takes out of the project file,
// and the project file opened again brings the options and the names back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { openFlows, idle, notice, command } from './flows-page.mjs';
import { run } from './report-fixtures.mjs';
import { makeImage, tempDir } from '../fixtures/images.mjs';

let set;
before(() => {
  const tmp = tempDir('merkalo-evidence-');
  const photos = [
    makeImage(tmp.dir, { name: 'Fassade Süd.jpg', format: 'jpeg', w: 320, h: 240, date: '2026:12:03 08:15:42' }),
    makeImage(tmp.dir, { name: 'IMG_0002.webp', format: 'webp', w: 200, h: 160, date: '2026:12:14 17:05' }),
    makeImage(tmp.dir, { name: 'plan.png', format: 'png', w: 240, h: 200 }),
  ];
  set = { ...tmp, photos };
});
after(() => set?.remove());

const V2_FIXTURE = new URL('../fixtures/files/project-v2.merkalobilder', import.meta.url);

/** The manifest of a project file, read without the application's code. */
function manifestOf(file) {
  return JSON.parse(file.subarray(20, 20 + file.readUInt32LE(16)).toString('utf8'));
}

/**
 * The photos of a project file of version 2 or 3, read without the application's code: the 16-byte
 * head, the manifest's length (32 bits, little-endian), the manifest, the logo, then the photos.
 */
function photosOf(file) {
  const length = file.readUInt32LE(16);
  const manifest = manifestOf(file);
  let at = 20 + length + (manifest.logo ? manifest.logo.size : 0);
  return manifest.photos.map((p) => {
    const bytes = file.subarray(at, at + p.size);
    at += p.size;
    return bytes;
  });
}

/** Chooses `file` in the project picker after "Öffnen" and waits until it is open. */
async function open(page, file) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open');
  await (await chooser).setFiles(file);
  await idle(page);
}

async function download(page, id, file) {
  const offered = page.waitForEvent('download', { timeout: 120000 });
  await command(page, id);
  await (await offered).saveAs(file);
}

test('chosen photos keep their names; cover page and index on; the index fingerprints match the project file, which opens with both', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    const chooser = page.waitForEvent('filechooser');
    await page.click('#add');
    await (await chooser).setFiles(set.photos.map((p) => p.file));
    await idle(page);
    assert.deepEqual(await page.evaluate(() => window.app.state.photos.map((p) => p.name)), ['Fassade Süd.jpg', 'IMG_0002.webp', 'plan.png']);
    // The tile gives the capture time in its tooltip, as the camera wrote it.
    await page.waitForFunction(() => document.querySelectorAll('.date[title^="Aufgenommen"]').length === 2);
    assert.deepEqual(await page.$$eval('.date', (d) => d.map((e) => [e.textContent, e.getAttribute('title')])), [
      ['03.12.2026', 'Aufgenommen am 03.12.2026 um 08:15:42 Uhr'],
      ['14.12.2026', 'Aufgenommen am 14.12.2026 um 17:05 Uhr'],
      ['Kein Datum', 'Kein Aufnahmedatum gefunden'],
    ]);

    await page.evaluate(() => window.app.state.markSaved());
    await page.check('#cover-on');
    await page.check('#index-on');
    assert.deepEqual(await page.evaluate(() => [window.app.state.options, window.app.state.dirty]),
      [{ perPage: 4, quality: 'standard', cover: true, index: true }, true]);
    // One step each, back through the history.
    await page.keyboard.press('Control+z');
    assert.equal(await page.evaluate(() => window.app.state.options.index), false);
    assert.equal(await page.isChecked('#index-off'), true);
    await page.keyboard.press('Control+Shift+z');
    assert.equal(await page.isChecked('#index-on'), true);

    const pdf = path.join(set.dir, 'bericht.pdf');
    await download(page, 'pdf', pdf);
    assert.equal(await notice(page), 'Download gestartet.');
    const project = path.join(set.dir, 'projekt.merkalobilder');
    await download(page, 'save', project);

    const prints = (await photosOf(await readFile(project))).map((b) => createHash('sha256').update(b).digest('hex').slice(0, 16));
    assert.equal(prints.length, 3);
    const info = await run('pdfinfo', [pdf]);
    assert.match(info, /^Pages:\s+3$/m);
    const index = await run('pdftotext', ['-layout', '-f', '3', '-l', '3', pdf, '-']);
    assert.deepEqual([...index.matchAll(/\b[0-9a-f]{16}\b/g)].map((m) => m[0]), prints);
    for (const s of ['Fassade Süd.jpg', 'IMG_0002.webp', 'plan.png', '08:15:42 Uhr', '17:05 Uhr', 'Seite 3 von 3']) assert.ok(index.includes(s), s);

    const saved = await readFile(project);
    const manifest = manifestOf(saved);
    assert.deepEqual([manifest.version, manifest.cover, manifest.index, manifest.photos.map((p) => p.name)],
      [3, true, true, ['Fassade Süd.jpg', 'IMG_0002.webp', 'plan.png']]);
    await page.click('#new');
    await open(page, project);
    assert.equal(await notice(page), null);
    assert.deepEqual(await page.evaluate(() => [window.app.state.options, window.app.state.photos.map((p) => p.name)]),
      [{ perPage: 4, quality: 'standard', cover: true, index: true }, ['Fassade Süd.jpg', 'IMG_0002.webp', 'plan.png']]);
    assert.deepEqual([await page.isChecked('#cover-on'), await page.isChecked('#index-on')], [true, true]);
    const again = path.join(set.dir, 'wieder.merkalobilder');
    await download(page, 'save', again);
    assert.deepEqual(await readFile(again), saved);
  } finally {
    await app.close();
  }
});

test('a version 2 file opens without cover page, index and names; its index shows "–" for each name', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await open(page, V2_FIXTURE.pathname);
    assert.equal(await notice(page), null);
    assert.deepEqual(await page.evaluate(() => [window.app.state.options, window.app.state.photos.map((p) => p.name)]),
      [{ perPage: 2, quality: 'high', cover: false, index: false }, ['', '', '']]);
    await page.check('#index-on');
    const pdf = path.join(set.dir, 'v2-index.pdf');
    await download(page, 'pdf', pdf);
    const index = await run('pdftotext', ['-layout', '-f', '3', '-l', '3', pdf, '-']);
    // The file name column stands right before the fingerprint.
    assert.equal([...index.matchAll(/\u2013 +[0-9a-f]{16}\b/g)].length, 3, index);
  } finally {
    await app.close();
  }
});

test('"E-Mail" says so when even the smallest images leave the report above 10 MB', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    page.setDefaultTimeout(120000);
    // 72 photos of random grain, 640 pixels square: about 146 kB each even at the smallest level.
    await page.evaluate(async () => {
      const c = new OffscreenCanvas(640, 640);
      const ctx = /** @type {OffscreenCanvasRenderingContext2D} */ (c.getContext('2d'));
      const img = ctx.createImageData(640, 640);
      let s = 11;
      for (let i = 0; i < img.data.length; i++) {
        s = (s * 1103515245 + 12345) >>> 0;
        img.data[i] = i % 4 === 3 ? 255 : s >>> 24;
      }
      ctx.putImageData(img, 0, 0);
      const blob = await c.convertToBlob({ type: 'image/jpeg', quality: 0.95 });
      const items = Array.from({ length: 72 }, () => ({ blob, thumb: blob, date: '', caption: '', marks: [], name: '' }));
      window.app.state.add(items);
    });
    await page.selectOption('#quality', 'email');
    const pdf = path.join(set.dir, 'gross.pdf');
    await download(page, 'pdf', pdf);
    const { size } = await import('node:fs/promises').then((fs) => fs.stat(pdf));
    assert.ok(size > 10000000, `${size} bytes`);
    const mb = (Math.ceil(size / 100000) / 10).toFixed(1).replace('.', ',');
    assert.equal(await notice(page), `Download gestartet. Die PDF-Datei ist mit ${mb} MB größer als 10 MB, auch mit der kleinsten Bildgröße. Bitte teilen Sie die Fotos auf mehrere Berichte auf.`);
  } finally {
    await app.close();
  }
});
