// Intake and opening at the limits: a 2 GiB project, 500 photos, files that change or vanish
// between the choice and the reading, captions full of allowed control characters, logos that
// are no image or a decompression bomb. Each works or shows its message, and the open project
// stays as it was. The large files are sparse and made once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, rmSync, truncateSync } from 'node:fs';
import path from 'node:path';
import { openFlows, notice } from './flows-page.mjs';
import { taskRun } from './lib/waits.mjs';
import { tempDir } from '../fixtures/images.mjs';
import { plainPng, bombPng, writePaddedPng, writeProject } from '../fixtures/large-files.mjs';

const MiB = 1048576;
const GiB = 1024 * MiB;
const small = plainPng(24, 16);
const CAPTION = `Zeile\teins\r\nzwei\rdrei\n${'x'.repeat(158)}`;
let tmp;
let app;
const file = (name) => path.join(tmp.dir, name);

before(async () => {
  tmp = tempDir('merkalo-limits-');
  writeProject(file('2gib.merkalobilder'), small, Array(64).fill(32 * MiB));
  writeProject(file('zu-gross.merkalobilder'), small, [...Array(64).fill(32 * MiB), small.length]);
  writeProject(file('wechsel.merkalobilder'), small, Array(8).fill(32 * MiB), { project: 'Wechsel' });
  writeProject(file('500.merkalobilder'), small, Array(500).fill(small.length), { captions: Array(500).fill(CAPTION) });
  writeProject(file('501.merkalobilder'), small, Array(501).fill(small.length));
  writePaddedPng(file('32mib.png'), small, 32 * MiB);
  writeFileSync(file('foto.png'), small);
  writeFileSync(file('logo.png'), plainPng(300, 100));
  writeFileSync(file('logo.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>');
  writeFileSync(file('bombe-zu-gross.png'), bombPng(16384, 16384).subarray(0, 200));
  writeFileSync(file('bombe.png'), bombPng(8000, 8000));
  app = await openFlows();
});

after(async () => {
  await app?.close();
  tmp?.remove();
});

/** Waits until no task runs; large inputs on a busy machine take longer than the usual bound. */
const settled = () => app.page.waitForFunction(
  () => !(/** @type {any} */ (window)).app.running && !document.getElementById('busy')?.open, null, { timeout: 300000, polling: 100 });

/** Chooses files in the picker behind a button and waits until the task has ended. */
async function choose(id, files) {
  const { page } = app;
  const chooser = page.waitForEvent('filechooser');
  await page.click(`#${id}`);
  await taskRun(page, async () => (await chooser).setFiles(files), 300000);
  return notice(page);
}

/** The open project in short: count, bytes in all, the project name, the logo's size. */
function project() {
  return app.page.evaluate(() => {
    const { state, header } = /** @type {any} */ (window).app;
    return {
      photos: state.photos.length,
      bytes: state.photos.reduce((n, p) => n + p.blob.size, 0),
      tiles: document.querySelectorAll('#photo-list > li').length,
      project: header().project,
      logo: state.logo ? state.logo.blob.size : null,
    };
  });
}

const dismiss = () => app.page.evaluate(() => (/** @type {any} */ (window)).app.dismiss());

test('a project file changed on disk while it opens is refused; the open project stays', async () => {
  const { page } = app;
  const before = await project();
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open');
  await (await chooser).setFiles(file('wechsel.merkalobilder'));
  // Cut short after the first photos have been read.
  await page.waitForFunction(() => Number(/** @type {HTMLProgressElement} */ (document.getElementById('busy-bar')).value) >= 2, null, { polling: 10 });
  truncateSync(file('wechsel.merkalobilder'), 200 * MiB);
  await settled();
  assert.equal(await notice(page), 'Die Projektdatei lässt sich nicht mehr lesen.');
  assert.deepEqual(await project(), before);
});

test('a project of 2 GiB opens, or is refused naming the photo the engine cannot hold', async () => {
  const before = await project();
  const shown = await choose('open', file('2gib.merkalobilder'));
  // Chromium keeps at most 2 GiB of data in a page's Blobs, the thumbnails included; the
  // WebKitGTK test opens the whole project.
  if (shown === null) assert.deepEqual(await project(), { photos: 64, bytes: 2 * GiB, tiles: 64, project: 'Grenzfall', logo: null });
  else {
    assert.match(shown, /^Foto \d+: Der Browser kann keine weiteren Bilddaten im Speicher halten\.$/);
    assert.deepEqual(await project(), before);
    await dismiss();
  }
  const now = await project();
  assert.equal(await choose('open', file('zu-gross.merkalobilder')), 'Die Bilddaten des Projekts überschreiten 2 GiB.');
  assert.deepEqual(await project(), now);
  await dismiss();
});

test('500 photos open; a 501st is refused by intake and by the reader', async () => {
  await app.page.evaluate(() => (/** @type {any} */ (window)).app.newProject());
  await settled();
  assert.equal(await choose('open', file('500.merkalobilder')), null);
  const captions = await app.page.evaluate(() => [...new Set((/** @type {any} */ (window)).app.state.photos.map((p) => p.caption))]);
  assert.deepEqual(captions, [CAPTION], 'tab, CR, LF and CR LF kept in 180 characters');
  assert.equal(CAPTION.length, 180);
  assert.deepEqual(await project(), { photos: 500, bytes: 500 * small.length, tiles: 500, project: 'Grenzfall', logo: null });
  assert.equal(await choose('add', file('foto.png')), '0 von 1 übernommen. foto.png: Höchstens 500 Fotos pro Projekt.');
  await dismiss();
  assert.equal(await choose('open', file('501.merkalobilder')), 'Keine gültige MerkaloBilder-Projektdatei.');
  assert.equal((await project()).photos, 500);
});

test('a photo file deleted between the choice and its reading is skipped with its message', async () => {
  const { page } = app;
  await page.evaluate(() => (/** @type {any} */ (window)).app.newProject());
  await settled();
  for (const name of ['a.png', 'b.png', 'c.png']) writeFileSync(file(name), small);
  // The choice in a picker of the page's own, so that nothing is read yet.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.id = 'held';
    document.body.append(input);
  });
  await page.setInputFiles('#held', [file('a.png'), file('b.png'), file('32mib.png')]);
  rmSync(file('b.png'));
  await page.evaluate(async () => {
    const { app } = /** @type {any} */ (window);
    const files = /** @type {HTMLInputElement} */ (document.getElementById('held')).files;
    await app.run('Fotos hinzufügen …', () => app.addPhotos(files));
  });
  assert.equal(await notice(page), '2 von 3 übernommen. b.png: Bild fehlt oder überschreitet 32 MiB.');
  assert.deepEqual(await project(), { photos: 2, bytes: small.length + 32 * MiB, tiles: 2, project: '', logo: null });
  await dismiss();
});

test('a logo that is an SVG or a PNG bomb shows its message or is taken in reduced', async () => {
  assert.equal(await choose('choose-logo', file('logo.png')), null);
  const { logo } = await project();
  assert.ok(logo > 0);
  const refused = [
    ['logo.svg', 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.'],
    ['bombe-zu-gross.png', 'Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).'],
  ];
  for (const [name, message] of refused) {
    assert.equal(await choose('change-logo', file(name)), message, name);
    assert.equal((await project()).logo, logo, `${name}: the logo stays`);
    await dismiss();
  }
  // 64 megapixels in 200 KiB: within the limits, so it is decoded and reduced to 640 pixels.
  assert.equal(await choose('change-logo', file('bombe.png')), null);
  const size = await app.page.evaluate(async () => {
    const b = await createImageBitmap((/** @type {any} */ (window)).app.state.logo.blob);
    const s = [b.width, b.height];
    b.close();
    return s;
  });
  assert.deepEqual(size, [640, 640]);
});
