// "Word-Datei erstellen" in the window: the button under "PDF erstellen", the report as a Word
// file saved as a download or through the host's save session, and what the user is told.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, fillHeader, notice, command, hostLog } from './flows-page.mjs';
import { run, runStatus } from './report-fixtures.mjs';
import { openApp } from './lib/browser.mjs';
import { loadPhotos } from './photo-list-fixtures.mjs';
import { readWord } from './word-fixtures.mjs';

const HEADER = { project: 'Haus a/b: Süd', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
const CAPTIONS = ['Riss über der Tür', 'Grundriss – Maße', 'Feuchte Ecke'];
const FAILED = 'Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.';

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

/** An outside reader's view of the file: a sound ZIP package that is a Word document. */
async function checkWordFile(file) {
  const check = await runStatus('unzip', ['-tq', file]);
  assert.equal(check.code, 0, check.stdout + check.stderr);
  // unzip reads the name as a pattern.
  const types = await run('unzip', ['-p', file, '[[]Content_Types].xml']);
  assert.match(types, /application\/vnd\.openxmlformats-officedocument\.wordprocessingml\.document\.main\+xml/);
  assert.ok((await run('unzip', ['-Z1', file])).split('\n').includes('word/document.xml'));
}

/** Whether each of the two buttons can be pressed now. */
function enabled(page) {
  return page.evaluate(() =>
    ['pdf', 'docx'].map((id) => !(/** @type {HTMLButtonElement} */ (document.getElementById(id))).disabled),
  );
}

/** Lets a photo's caption fail in every use: the writer cannot finish. */
function breakAPhoto(page) {
  return page.evaluate(() => {
    const { state } = /** @type {any} */ (window).app;
    state.photos[2].caption = Symbol('keine Bildunterschrift');
    state.photos[2].blob = new Blob([new Uint8Array(64)], { type: 'image/webp' });
  });
}

test('"Word-Datei erstellen" can be pressed exactly when "PDF erstellen" can', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    assert.equal(await page.locator('#pdf + #docx').textContent(), 'Word-Datei erstellen');
    assert.deepEqual(await enabled(page), [false, false]);
    await addPhotos(page, set, CAPTIONS);
    assert.deepEqual(await enabled(page), [true, true]);
    await page.evaluate(() => {
      const { state } = /** @type {any} */ (window).app;
      state.removeSeveral([...state.photos]);
    });
    await page.waitForFunction(() => (/** @type {HTMLButtonElement} */ (document.getElementById('pdf'))).disabled);
    assert.deepEqual(await enabled(page), [false, false]);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('without the host the Word file is offered as a download named as the PDF is, with .docx', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    const download = page.waitForEvent('download');
    await command(page, 'docx');
    const offered = await download;
    assert.equal(offered.suggestedFilename(), 'MerkaloBilder-Haus a_b_ Süd.docx');
    assert.equal(await notice(page), 'Download gestartet.');
    const file = path.join(set.dir, 'download.docx');
    await offered.saveAs(file);
    await checkWordFile(file);

    // Progress: the report's steps, under the Word file's own texts.
    const shown = await page.evaluate(() => (/** @type {any} */ (window)).shown);
    const steps = shown.filter(([, count], i) => count && shown.findIndex((s) => s[0] === shown[i][0] && s[1] === count) === i);
    assert.deepEqual(steps, [
      ['Word-Datei erstellen …', '0/3'],
      ['Word-Datei erstellen …', '1/3'],
      ['Word-Datei erstellen …', '2/3'],
      ['Word-Datei speichern …', '3/3'],
    ]);
    assert.equal(shown[0][0], 'Word-Datei erstellen …');

    // A writer that fails: one notification that stays, and no download at all.
    await breakAPhoto(page);
    let downloads = 0;
    page.on('download', () => downloads++);
    await page.clock.install();
    await command(page, 'docx');
    assert.equal(await notice(page), FAILED);
    await page.clock.fastForward(60_000);
    assert.equal(await notice(page), FAILED);
    // A download starts from a click in the page; one more round trip lets it be seen.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    assert.equal(downloads, 0);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('through the host: the save kind and name it asks for, its answers, a failed file is aborted', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    const cases = [
      { name: 'saved', script: {}, notice: 'Datei gespeichert.', calls: ['save_begin', 'save_chunk', 'save_finish'] },
      { name: 'dialog cancelled', script: { save_begin: false }, notice: 'Speichern abgebrochen.', calls: ['save_begin'] },
      { name: 'finish refused', script: { save_finish: { reject: 'Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.' } },
        notice: 'Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.', calls: ['save_begin', 'save_chunk', 'save_finish'] },
      { name: 'bridge refused the block', script: { save_chunk: { error: 'transport' } },
        notice: 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.', calls: ['save_begin', 'save_chunk'] },
    ];
    for (const c of cases) {
      await page.evaluate((script) => ((/** @type {any} */ (window)).hostScript = script), c.script);
      await hostLog(page);
      await command(page, 'docx');
      assert.equal(await notice(page), c.notice, c.name);
      const begin = await page.evaluate(() => (/** @type {any} */ (window)).hostCalls.find((/** @type {any} */ x) => x.command === 'save_begin'));
      assert.deepEqual(begin.args, { kind: 'docx', name: 'MerkaloBilder-Haus a_b_ Süd.docx' }, c.name);
      const log = await hostLog(page);
      assert.deepEqual(log.calls, c.calls, c.name);
      if (c.name === 'saved') {
        const file = path.join(set.dir, 'native.docx');
        await writeFile(file, log.bytes);
        await checkWordFile(file);
      }
    }

    // A writer that fails: the session is aborted before a byte is kept.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript = {}));
    await breakAPhoto(page);
    await command(page, 'docx');
    assert.equal(await notice(page), FAILED);
    assert.deepEqual((await hostLog(page)).calls, ['save_begin', 'save_abort']);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('in both themes it sits under "PDF erstellen" as a quiet button; the panel still fits without scrolling', async (t) => {
  for (const colorScheme of ['light', 'dark']) {
    for (const captions of [['Riss', 'Wand'], ['', 'Wand']]) {
      for (const [width, height] of [[1180, 745], [1180, 780], [1180, 841]]) {
        const name = `${colorScheme}, ${captions[0] ? 'all captioned' : 'one caption missing'}, ${width} × ${height}`;
        await t.test(name, async () => {
          const app = await openApp({ colorScheme, viewport: { width, height } });
          try {
            await loadPhotos(app.page, captions);
            // With a logo the project data are at their tallest.
            await app.page.evaluate(async () => {
              const { state } = await import('./app.js');
              const c = new OffscreenCanvas(320, 80);
              c.getContext('2d').fillRect(0, 0, 320, 80);
              const blob = await c.convertToBlob({ type: 'image/png' });
              state.setLogo({ blob, src: URL.createObjectURL(blob) });
            });
            await app.page.waitForFunction(() => !document.getElementById('logo-row').hidden);
            const got = await app.page.evaluate(() => {
              const word = /** @type {HTMLElement} */ (document.getElementById('docx'));
              const pdf = document.getElementById('pdf').getBoundingClientRect();
              const b = word.getBoundingClientRect();
              const side = /** @type {HTMLElement} */ (document.querySelector('.side'));
              const data = /** @type {HTMLElement} */ (document.querySelector('.side > .project-data'));
              const logo = document.getElementById('logo-row').getBoundingClientRect();
              const hit = (x, y) => word.contains(document.elementFromPoint(x, y));
              const style = getComputedStyle(word);
              // A plain button of the window, as "Textbausteine" is.
              const plain = getComputedStyle(/** @type {HTMLElement} */ (document.getElementById('text-blocks')));
              return {
                under: b.top >= pdf.bottom && b.top - pdf.bottom <= 8 && b.left === pdf.left && b.width === pdf.width,
                inView: b.bottom <= Math.min(side.getBoundingClientRect().bottom, innerHeight) && b.height >= 30,
                uncovered: hit(b.left + 2, b.top + 2) && hit(b.right - 2, b.bottom - 2),
                quiet: style.color === plain.color && style.fontFamily === plain.fontFamily && style.backgroundColor === plain.backgroundColor
                  && style.borderTopStyle === 'solid',
                sideScrolls: side.scrollHeight > side.clientHeight,
                dataFits: data.scrollHeight <= data.clientHeight && logo.bottom <= data.getBoundingClientRect().bottom,
              };
            });
            assert.deepEqual(got, { under: true, inView: true, uncovered: true, quiet: true, sideScrolls: false, dataFits: true });
            const shots = process.env.MERKALO_SHOTS;
            if (shots) await app.page.screenshot({ path: path.join(shots, `word-button-${name.replace(/[^a-z0-9]+/gi, '-')}.png`) });
          } finally {
            await app.close();
          }
        });
      }
    }
  }
});

test('with plans in the project the Word file has their pages, each photo by its number in the list', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    // A wide plan with photos 1 and 3, a tall one with photo 2, and one nobody stands on.
    await page.evaluate(async () => {
      const { state } = /** @type {any} */ (window).app;
      const plan = async (name, width, height) => {
        const c = new OffscreenCanvas(width, height);
        const g = c.getContext('2d');
        g.fillStyle = '#ffffff';
        g.fillRect(0, 0, width, height);
        g.strokeStyle = '#202020';
        g.lineWidth = 12;
        g.strokeRect(width / 10, height / 10, (8 * width) / 10, (8 * height) / 10);
        const blob = await c.convertToBlob({ type: 'image/png' });
        return { blob, name, page: 1, picture: blob, width, height };
      };
      const floor = await plan('Erdgeschoss', 1600, 1000);
      const garden = await plan('Garten', 700, 1100);
      const roof = await plan('Dach', 500, 500);
      const [a, b, c] = state.photos;
      state.setPlans([floor, garden, roof], new Map([
        [a, { plan: floor, x: 0.25, y: 0.5, angle: 90 }],
        [c, { plan: floor, x: 0.75, y: 0.5, angle: 270 }],
        [b, { plan: garden, x: 0.5, y: 0.5, angle: 0 }],
      ]));
    });
    const download = page.waitForEvent('download');
    await command(page, 'docx');
    const file = path.join(set.dir, 'plans.docx');
    await (await download).saveAs(file);
    await checkWordFile(file);
    const read = await readWord(file);
    const text = read.paragraphs.join('\n');
    let at = -1;
    for (const part of ['Fotoübersichtsplan: Erdgeschoss', 'Fotos 1, 3', 'Fotoübersichtsplan: Garten', 'Foto 2', 'Foto 01']) {
      const next = text.indexOf(part, at + 1);
      assert.ok(next > at, `${part} in order`);
      at = next;
    }
    assert.doesNotMatch(text, /Dach/);
    assert.deepEqual(read.sections.map((s) => s.orientation), ['LANDSCAPE (1)', 'PORTRAIT (0)']);
    assert.ok(['Fotoübersichtsplan: Erdgeschoss', 'Fotoübersichtsplan: Garten'].every((name) => read.pictureNames.includes(name)));
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
