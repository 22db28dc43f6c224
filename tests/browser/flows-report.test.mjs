// "PDF erstellen" in the window: the report of the photos taken in, with the project data,
// saved as a download or through the host's save session, and what the user is told.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, fillHeader, notice, command, hostLog } from './flows-page.mjs';
import { run, runStatus } from './report-fixtures.mjs';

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
