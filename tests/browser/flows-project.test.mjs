// "Speichern" and "Öffnen" in the window: a project saved as a file comes back whole through the
// project picker; unsaved work is asked about; broken files leave the open project alone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, fillHeader, notice, command, idle, hostLog } from './flows-page.mjs';

const HEADER = { project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg Weiß' };
const CAPTIONS = ['Riss über der Tür\nzweite Zeile', 'Grundriss', ''];
const MARKS = [{ type: 'ellipse', color: 'yellow', x1: 0.25, y1: 0.5, x2: 0.75, y2: 1 }];
const HEAD = Buffer.from('MerkaloBilder/2\n');
const END = Buffer.from('\nMerkaloBilder.\n');

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

/** The open project as the tests compare it: data, options, logo, photos (bytes by digest). */
async function project(page) {
  const p = await page.evaluate(async () => {
    const { state, header, outputOptions } = /** @type {any} */ (window).app;
    const bytes = async (/** @type {Blob} */ b) => Array.from(new Uint8Array(await b.arrayBuffer()));
    const photos = [];
    for (const p of state.photos) {
      photos.push({ type: p.blob.type, bytes: await bytes(p.blob), caption: p.caption, date: p.date, marks: p.marks, tile: Boolean(p.tile) });
    }
    return {
      header: header(),
      options: outputOptions(),
      logo: state.logo ? { type: state.logo.blob.type, bytes: await bytes(state.logo.blob), shown: state.logo.src.startsWith('data:image/') } : null,
      photos,
      dirty: state.dirty,
      demo: state.demo,
    };
  });
  const digest = (x) => x && { ...x, bytes: sha(Buffer.from(x.bytes)) };
  return { ...p, logo: digest(p.logo), photos: p.photos.map(digest) };
}

/** Chooses `file` in the project picker after "Öffnen". */
async function open(page, file) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open');
  const c = await chooser;
  assert.equal(c.isMultiple(), false);
  await c.setFiles(file);
}

/** Answers the confirmation dialog. */
async function answer(page, button) {
  await page.waitForSelector('#confirm[open]');
  // The answer reaches the flow with the dialog's close event; a task it starts has begun by the
  // time a listener added after the flow's own has run, so `idle` cannot look too early.
  await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    w.confirmClosed = false;
    document.getElementById('confirm').addEventListener('close', () => (w.confirmClosed = true), { once: true });
  });
  await page.click(`#${button}`);
  await page.waitForFunction(() => /** @type {any} */ (window).confirmClosed);
}

test('a saved project opens again unchanged, through download and project picker', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    await page.check('input[name="per-page"][value="2"]');
    await page.selectOption('#quality', 'high');
    await page.evaluate(async ({ logo, marks }) => {
      const { state, parseLogo, setLogo } = /** @type {any} */ (window).app;
      setLogo(await parseLogo(new Blob([new Uint8Array(logo)], { type: 'image/png' }), { embedded: true }));
      state.photos[1].marks = marks;
    }, { logo: [...(await readFile(set.logo.file))], marks: MARKS });
    const before = await project(page);
    assert.equal(before.dirty, true);
    assert.deepEqual(before.photos.map((p) => p.type), ['image/jpeg', 'image/png', 'image/webp']);

    const download = page.waitForEvent('download');
    await command(page, 'save');
    const offered = await download;
    assert.equal(offered.suggestedFilename(), 'MerkaloBilder-Wohnhaus Bergstraße.merkalobilder');
    assert.equal(await notice(page), 'Download gestartet.');
    assert.equal((await project(page)).dirty, false);
    const file = path.join(set.dir, 'saved.merkalobilder');
    await offered.saveAs(file);
    const bytes = await readFile(file);
    assert.deepEqual(bytes.subarray(0, 16), HEAD);
    assert.deepEqual(bytes.subarray(-16), END);
    // The photos are stored as they were taken in.
    for (const p of set.photos) assert.ok(bytes.includes(await readFile(p.file)), p.name);

    // "Neu" (nothing unsaved, so no question), then open the file again.
    await page.click('#new');
    assert.equal((await project(page)).photos.length, 0);
    await open(page, file);
    await idle(page);
    assert.equal(await notice(page), null);
    assert.deepEqual(await project(page), { ...before, dirty: false });
    const shown = await page.evaluate(() => (/** @type {any} */ (window)).shown);
    for (const step of ['0/3', '1/3', '2/3']) assert.ok(shown.some((s) => s[0] === 'Projekt öffnen …' && s[1] === step), step);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('unsaved work is asked about; a broken file leaves the open project as it was', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, CAPTIONS);
    await fillHeader(page, HEADER);
    const download = page.waitForEvent('download');
    await command(page, 'save');
    const good = path.join(set.dir, 'good.merkalobilder');
    await (await download).saveAs(good);
    const bytes = await readFile(good);

    // Unsaved again: "Abbrechen" keeps everything; the same file chosen again asks again.
    await page.fill('#location', 'Bonn');
    const kept = await project(page);
    await open(page, good);
    await answer(page, 'confirm-cancel');
    assert.deepEqual(await project(page), kept);
    await open(page, good);
    await answer(page, 'confirm-ok');
    await idle(page);
    const opened = await project(page);
    assert.equal(opened.header.location, 'Köln');
    assert.equal(opened.dirty, false);

    const bad = [
      { name: 'cut.merkalobilder', bytes: bytes.subarray(0, bytes.length - 1), notice: 'Die Projektdatei ist unvollständig oder beschädigt.' },
      { name: 'notes.json', bytes: Buffer.from('Notizen, kein Projekt'), notice: 'Die Datei ist keine lesbare MerkaloBilder-Projektdatei.' },
      { name: 'old.json', bytes: Buffer.from(JSON.stringify({ format: 'MerkaloBilder', version: 1 })), notice: 'Keine gültige MerkaloBilder-Projektdatei.' },
    ];
    await page.fill('#location', 'Bonn');
    const before = await project(page);
    for (const b of bad) {
      const file = path.join(set.dir, b.name);
      await writeFile(file, b.bytes);
      await open(page, file);
      await answer(page, 'confirm-ok');
      await idle(page);
      assert.equal(await notice(page), b.notice, b.name);
      assert.deepEqual(await project(page), before, b.name);
    }
  } finally {
    await app.close();
  }
});

test('through the host: cancelling keeps the project unsaved; invalid data never reach the dialog', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    // An empty project can be saved: head, manifest and end marker only.
    await fillHeader(page, HEADER);
    await command(page, 'save');
    assert.equal(await notice(page), 'Datei gespeichert.');
    let log = await hostLog(page);
    assert.deepEqual(log.calls, ['save_begin', 'save_chunk', 'save_finish']);
    assert.deepEqual(log.bytes.subarray(0, 16), HEAD);
    assert.deepEqual(log.bytes.subarray(-16), END);
    const length = log.bytes.readUInt32LE(16);
    assert.equal(log.bytes.length, 20 + length + 16);
    assert.deepEqual(JSON.parse(log.bytes.subarray(20, 20 + length).toString()).photos, []);

    await addPhotos(page, set, CAPTIONS);
    const cases = [
      { name: 'cancelled', script: { save_begin: false }, notice: 'Speichern abgebrochen.', dirty: true, calls: ['save_begin'] },
      { name: 'refused', script: { save_finish: { reject: 'Der Speicherort hat sich geändert.' } },
        notice: 'Der Speicherort hat sich geändert.', dirty: true, calls: ['save_begin', 'save_chunk', 'save_finish'] },
      { name: 'saved', script: {}, notice: 'Datei gespeichert.', dirty: false, calls: ['save_begin', 'save_chunk', 'save_finish'] },
    ];
    for (const c of cases) {
      await page.evaluate((script) => {
        const w = /** @type {any} */ (window);
        w.hostScript = script;
        const m = w.app;
        { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
      }, c.script);
      await command(page, 'save');
      assert.equal(await notice(page), c.notice, c.name);
      assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.state.dirty), c.dirty, c.name);
      log = await hostLog(page);
      assert.deepEqual(log.calls, c.calls, c.name);
    }
    // Photo progress while the bytes go out, then the bar without a value while the file closes.
    const shown = await page.evaluate(() => (/** @type {any} */ (window)).shown);
    const counted = [...new Set(shown.filter((s) => s[1]).map((s) => s.join(' ')))];
    assert.deepEqual(counted, ['Projekt speichern … 0/3', 'Projekt speichern … 1/3', 'Projekt speichern … 2/3']);
    assert.deepEqual(shown.at(-1), ['Projekt speichern …', '']);

    // A caption the reader would refuse stops "Speichern" before the dialog; so does a bad field.
    const spoiled = [
      { caption: 'Riss\u0007', project: HEADER.project, notice: 'Foto 1: Die Bildunterschrift ist zu lang oder enthält ein Steuerzeichen.' },
      { caption: 'Riss', project: 'Haus\u0007', notice: 'Bitte prüfen Sie die Projektdaten und das Datum.' },
    ];
    for (const c of spoiled) {
      await page.evaluate(({ caption, project }) => {
        /** @type {any} */ (window).app.state.photos[0].caption = caption;
        /** @type {any} */ (window).app.state.setField('project', project);
      }, c);
      await command(page, 'save');
      assert.equal(await notice(page), c.notice);
      assert.deepEqual((await hostLog(page)).calls, []);
    }
  } finally {
    await app.close();
  }
});
