// "PDF erstellen" in the window: the report of the photos taken in, with the project data,
// saved as a download or through the host's save session, and what the user is told.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, fillHeader, notice, command, hostLog, idle } from './flows-page.mjs';
import { run, runStatus } from './report-fixtures.mjs';
import { CONVERT } from '../fixtures/images.mjs';

const HEADER = { project: 'Haus a/b: Süd', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
const CAPTIONS = ['Riss über der Tür', 'Grundriss – Maße', 'Feuchte Ecke'];

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

/** The checks every written report must pass: outside tools, pages, texts. */
async function checkReport(file, pages) {
  const check = await runStatus('qpdf', ['--check', file]);
  assert.equal(check.code, 0, check.stdout + check.stderr);
  assert.match(await run('pdfinfo', [file]), new RegExp(`Pages:\\s+${pages}\\n`));
  const text = (await run('pdftotext', ['-raw', file, '-'])).replace(/\s+/g, ' ');
  for (const s of [HEADER.project, HEADER.location, HEADER.author, '14.12.2026', ...CAPTIONS, '29.02.2024']) {
    assert.ok(text.includes(s), `${s} in the report`);
  }
  return run('pdfimages', ['-list', file]);
}

test('without the host the report is offered as a download named after the project', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    await page.check('input[name="per-page"][value="2"]');
    // A logo and marks go into the report; dirty is left as it was.
    await page.evaluate(async (logo) => {
      const { state } = /** @type {any} */ (window).app;
      const blob = new Blob([new Uint8Array(logo)], { type: 'image/png' });
      state.setLogo({ blob, src: '' });
      state.photos[0].marks = [{ type: 'arrow', color: 'red', x1: 0.1, y1: 0.1, x2: 0.9, y2: 0.9 }];
      state.markSaved();
    }, [...(await readFile(set.logo.file))]);

    const download = page.waitForEvent('download');
    await command(page, 'pdf');
    const offered = await download;
    assert.equal(offered.suggestedFilename(), 'MerkaloBilder-Haus a_b_ Süd.pdf');
    assert.equal(await notice(page), 'Download gestartet.');
    assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.state.dirty), false);

    const file = path.join(set.dir, 'download.pdf');
    await offered.saveAs(file);
    const images = await checkReport(file, 2);
    // Two pages with the logo on each, and the three photos.
    assert.equal(images.trim().split('\n').length - 2, 5);

    // Progress: per photo while the pages are made, then while the file is closed.
    const shown = await page.evaluate(() => (/** @type {any} */ (window)).shown);
    const steps = shown.filter(([, count], i) => count && shown.findIndex((s) => s[0] === shown[i][0] && s[1] === count) === i);
    assert.deepEqual(steps, [
      ['PDF erstellen …', '0/3'],
      ['PDF erstellen …', '1/3'],
      ['PDF erstellen …', '2/3'],
      ['PDF speichern …', '3/3'],
    ]);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('through the host: its answers become the notification, a failed report is aborted', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    const long = 'Ä'.repeat(500);
    const cases = [
      { name: 'saved', script: {}, notice: 'Datei gespeichert.', calls: ['save_begin', 'save_chunk', 'save_finish'] },
      { name: 'dialog cancelled', script: { save_begin: false }, notice: 'Speichern abgebrochen.', calls: ['save_begin'] },
      { name: 'begin refused', script: { save_begin: { reject: 'Der Ordner ist schreibgeschützt.' } },
        notice: 'Der Ordner ist schreibgeschützt.', calls: ['save_begin'] },
      // The host has dropped its session itself: no abort follows a refused finish.
      { name: 'finish refused', script: { save_finish: { reject: long } },
        notice: long.slice(0, 300), calls: ['save_begin', 'save_chunk', 'save_finish'] },
      // The small report goes out in one block, at close.
      { name: 'bridge refused the block', script: { save_chunk: { error: 'transport' } },
        notice: 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.', calls: ['save_begin', 'save_chunk'] },
    ];
    for (const c of cases) {
      await page.evaluate((script) => ((/** @type {any} */ (window)).hostScript = script), c.script);
      await hostLog(page);
      await command(page, 'pdf');
      assert.equal(await notice(page), c.notice, c.name);
      const log = await hostLog(page);
      assert.deepEqual(log.calls, c.calls, c.name);
      if (c.name === 'saved') {
        const file = path.join(set.dir, 'native.pdf');
        await writeFile(file, log.bytes);
        await checkReport(file, 1);
      }
    }

    // A photo that no longer decodes ends the report: the session is aborted, nothing is kept.
    await page.evaluate(() => {
      const { state } = /** @type {any} */ (window).app;
      state.photos[2].blob = new Blob([new Uint8Array(64)], { type: 'image/webp' });
      /** @type {any} */ (window).hostScript = {};
    });
    await command(page, 'pdf');
    assert.equal(await notice(page), 'Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.');
    assert.deepEqual((await hostLog(page)).calls, ['save_begin', 'save_abort']);
  } finally {
    await app.close();
  }
});

test('invalid project data stop the report before the save dialog', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await page.evaluate(() => (/** @type {any} */ (window)).app.state.setField('author', 'Jörg\u0007'));
    await hostLog(page);
    await command(page, 'pdf');
    assert.equal(await notice(page), 'Bitte prüfen Sie die Projektdaten und das Datum.');
    assert.deepEqual((await hostLog(page)).calls, []);
  } finally {
    await app.close();
  }
});

/** `count` photos of grey noise (the hardest case for JPEG) of `size` pixels, made once. */
async function noisePhotos(count, size) {
  const photos = [];
  for (let i = 0; i < count; i++) {
    const file = path.join(set.dir, `rauschen-${size}-${i + 1}.jpg`);
    photos.push(file);
    if (!existsSync(file)) await run(CONVERT, ['-seed', String(i + 1), '-size', size, 'xc:gray', '+noise', 'Random', '-quality', '95', file]);
  }
  return photos;
}

/** Empties the project (photos and logo) and takes `files` in through the photo picker. */
async function takeIn(page, files) {
  await page.evaluate(() => {
    const { state } = /** @type {any} */ (window).app;
    for (const item of [...state.photos]) state.remove(item);
    state.setLogo(null);
  });
  const chooser = page.waitForEvent('filechooser');
  await page.click('#add');
  await (await chooser).setFiles(files);
  await idle(page);
}

test('"E-Mail" through the host writes every photo with the bytes it measured', async () => {
  // Through the host the photos are decoded reduced: the writing must decode them as the
  // measuring did, whatever level it writes.
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    page.setDefaultTimeout(600000);
    await takeIn(page, await noisePhotos(6, '4000x3000'));
    const { measured, written, length, sent } = await page.evaluate(async () => {
      const { state, reportRenderer } = /** @type {any} */ (window).app;
      const pdf = await import('/pdf.js');
      const renderer = await reportRenderer();
      const photos = state.photos.map((/** @type {any} */ p) => ({ blob: p.blob, marks: [], caption: '', date: '' }));
      const measured = photos.map(() => ({}));
      const written = photos.map(() => ({}));
      const spy = {
        atOnce: renderer.atOnce,
        async images(/** @type {any} */ asked) {
          const images = await renderer.images(asked);
          const i = photos.findIndex((p) => p.blob === asked.bytes);
          const into = asked.levels.length > 1 ? measured[i] : written[i];
          asked.levels.forEach((/** @type {any} */ level, /** @type {number} */ k) => (into[level.edge] = images[k].jpeg.length));
          return images;
        },
      };
      let sent = 0;
      const length = await pdf.createPDF({ photos, quality: 'email', perPage: 2 }, (/** @type {Uint8Array} */ b) => { sent += b.length; }, undefined, spy);
      return { measured, written, length, sent };
    });
    const edge = Number(Object.keys(written[0])[0]);
    assert.ok(edge < 2400, `written at ${edge} px`);
    assert.deepEqual(written, measured.map((sizes) => ({ [edge]: sizes[edge] })));
    assert.equal(length, sent);
    assert.ok(length <= 10000000, `${length} bytes`);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('"E-Mail" through the host: within 10,000,000 bytes, and a word only when even 640 px is too large', async () => {
  // Grey noise is the hardest case for JPEG; the example is what a new user tries first.
  const example = async (/** @type {import('playwright-core').Page} */ page) => {
    await page.click('#demo');
    await page.waitForFunction(() => (/** @type {any} */ (window)).app.state.photos.length > 0);
    await idle(page);
  };
  const cases = [
    { name: 'the example', load: example, photos: 0, fits: true },
    { name: '30 noisy photos of 4000 × 3000', load: async (page) => takeIn(page, await noisePhotos(30, '4000x3000')), photos: 30, fits: true },
    { name: '70 noisy photos of 640 × 640', load: async (page) => takeIn(page, await noisePhotos(70, '640x640')), photos: 70, fits: false },
  ];
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    page.setDefaultTimeout(600000);
    for (const [k, { name, load, photos, fits }] of cases.entries()) {
      await load(page);
      await page.selectOption('#quality', 'email');
      await hostLog(page);
      await command(page, 'pdf');
      // Read before the notification of a plain save fades.
      const said = await notice(page);
      const { bytes } = await hostLog(page);
      const file = path.join(set.dir, `mail-${k}.pdf`);
      await writeFile(file, bytes);
      const edges = (await run('pdfimages', ['-list', file])).trim().split('\n').slice(2)
        .map((l) => Math.max(...l.trim().split(/\s+/).slice(3, 5).map(Number)));
      console.log(`${name}, "E-Mail" in Chromium through the host: ${bytes.length} bytes, longest image side ${Math.max(...edges)} px`);
      assert.equal((await runStatus('qpdf', ['--check', file])).code, 0, name);
      if (photos) assert.deepEqual(edges, Array(photos).fill(edges[0]), `${name}: every photo at one level`);
      if (fits) {
        assert.ok(bytes.length <= 10000000, `${name}: ${bytes.length} bytes`);
        assert.equal(said, 'Datei gespeichert.', name);
      } else {
        assert.ok(bytes.length > 10000000, `${name}: ${bytes.length} bytes`);
        assert.equal(edges[0], 640, name);
        const mb = (Math.ceil(bytes.length / 100000) / 10).toFixed(1).replace('.', ',');
        assert.equal(said, `Datei gespeichert. Die PDF-Datei ist mit ${mb} MB größer als 10 MB, auch mit der kleinsten Bildgröße. Bitte teilen Sie die Fotos auf mehrere Berichte auf.`);
      }
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
