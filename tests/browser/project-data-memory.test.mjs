// The local memory: written on every accepted change, restored at start in the same profile,
// never written for the example, and a broken record refused without harm.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { openData, ready, view, chooseLogo, KEY } from './project-data-page.mjs';
import { browserPerApp } from './lib/browser.mjs';

// The engine's memory for data belongs to the whole Chromium: each test starts one of its own.
browserPerApp();

const RESTORE_FAILED = 'Gespeicherte Projektdaten konnten nicht geladen werden.';
const INVALID = 'Keine gültige MerkaloBilder-Projektdatei.';
const DAMAGED = 'Die Projektdatei enthält beschädigte Bilddaten.';
const WRONG_TYPE = 'Das eingebettete Bild hat ein falsches Dateiformat.';
const UNREADABLE = 'Bild beschädigt oder nicht lesbar.';
const MISSING = 'Bild fehlt oder überschreitet 32 MiB.';
const MEMORY_FAILED = 'Lokales Merken ist nicht möglich. Speichern Sie Ihr Projekt als Datei.';

let tmp;
let pngURL;
let jpegBase64;

before(() => {
  tmp = tempDir('merkalo-memory-');
  const png = makeImage(tmp.dir, { name: 'logo.png', format: 'png', w: 120, h: 64 }).file;
  const jpeg = makeImage(tmp.dir, { name: 'logo.jpg', format: 'jpeg', w: 120, h: 64 }).file;
  pngURL = `data:image/png;base64,${readFileSync(png).toString('base64')}`;
  jpegBase64 = readFileSync(jpeg).toString('base64');
});

after(() => tmp?.remove());

/** Today on the page's clock. */
const pageToday = (page) => page.evaluate(() => /** @type {any} */ (window).app.today());

/** Puts a raw value under the memory's key and starts the window again in the same profile. */
async function restart(page, value) {
  if (value !== undefined) await page.evaluate(([key, v]) => localStorage.setItem(key, v), [KEY, value]);
  await page.reload();
  await ready(page);
}

const record = (o = {}) => JSON.stringify({ project: 'Altbau', location: 'Köln', date: '2020-02-29', author: 'Anna', logo: null, ...o });

test('edits and the logo are remembered in the fixed record and come back after a restart', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.fill('#project', 'Wohnhaus Bergstraße');
    await page.fill('#location', 'Hauptstraße 5, Bonn');
    await page.fill('#date', '2026-12-14');
    await page.fill('#author', 'Anna\tBerg');
    await chooseLogo(page, `${tmp.dir}/logo.png`);
    const s = await view(page);
    const logo = s.imgSrc;
    assert.equal(s.stored, JSON.stringify({
      project: 'Wohnhaus Bergstraße', location: 'Hauptstraße 5, Bonn', date: '2026-12-14', author: 'Anna\tBerg', logo,
    }));

    await restart(page);
    const r = await view(page);
    assert.deepEqual(r.fields, { project: 'Wohnhaus Bergstraße', location: 'Hauptstraße 5, Bonn', date: '2026-12-14', author: 'Anna\tBerg' });
    assert.equal(r.dateDe, '14.12.2026', 'the remembered day, not today');
    assert.equal(r.imgSrc, logo);
    assert.deepEqual([r.logo?.type, r.rowShown, r.chooseShown, r.dirty, r.notice], ['image/png', true, false, false, null]);
    assert.equal(r.stored, s.stored, 'restoring writes nothing');
    assert.equal(await page.$eval('#project', (el) => el.title), 'Wohnhaus Bergstraße');

    // A remembered empty date replaces today's.
    await page.fill('#date', '');
    await restart(page);
    assert.equal((await view(page)).fields.date, '');

    // "Neu" empties the memory: empty texts, that day's date, no logo.
    // The restart left nothing unsaved, so "Neu" asks nothing.
    await page.click('#new');
    assert.equal(await page.$eval('#confirm', (el) => el.open), false);
    const day = await pageToday(page);
    assert.equal((await view(page)).stored, JSON.stringify({ project: '', location: '', date: day, author: '', logo: null }));
    await restart(page);
    const n = await view(page);
    assert.deepEqual(n.fields, { project: '', location: '', date: day, author: '' });
    assert.deepEqual([n.logo, n.chooseShown], [null, true]);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the example project is never remembered; the data from before it come back', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.fill('#project', 'Eigenes Projekt');
    const mine = (await view(page)).stored;
    await page.evaluate(() => /** @type {any} */ (window).app.replaceProject(
      { project: 'Beispiel', location: 'Musterstadt', date: '2026-05-04', author: 'Muster', perPage: 4, quality: 'standard' }, [], null, { isExample: true }));
    assert.equal((await view(page)).fields.project, 'Beispiel');
    await page.fill('#author', 'Geändert im Beispiel');
    await chooseLogo(page, `${tmp.dir}/logo.png`);
    await page.click('#remove-logo');
    assert.equal((await view(page)).stored, mine);
    await restart(page);
    assert.equal((await view(page)).fields.project, 'Eigenes Projekt');

    // Opening another project (not the example) is remembered with its data and logo.
    await page.evaluate(async (src) => {
      const w = /** @type {any} */ (window);
      const logo = await w.app.parseLogo(src, { embedded: true });
      w.app.replaceProject({ project: 'Geöffnet', location: '', date: '', author: '', perPage: 2, quality: 'high' }, [], logo, { isExample: false });
    }, pngURL);
    const s = await view(page);
    assert.deepEqual(JSON.parse(s.stored), { project: 'Geöffnet', location: '', date: '', author: '', logo: pngURL });
    assert.equal(s.imgSrc, pngURL);
  } finally {
    await app.close();
  }
});

test('data that break the rules are not remembered; a tab is fine', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.fill('#author', 'Anna\tBerg');
    const good = (await view(page)).stored;
    assert.equal(JSON.parse(good).author, 'Anna\tBerg');
    // A bell cannot get into the field; set around it, the text is not remembered.
    await page.evaluate(() => (/** @type {any} */ (window)).app.state.setField('author', 'Anna\u0007Berg'));
    await page.fill('#location', 'Ort');
    assert.equal((await view(page)).stored, good);
    // A year the date picker allows but a header does not.
    await page.fill('#author', 'Anna');
    const before = (await view(page)).stored;
    await page.evaluate(() => {
      const d = /** @type {HTMLInputElement} */ (document.getElementById('date'));
      d.value = '12345-01-01';
      d.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const s = await view(page);
    assert.equal(s.fields.date, '12345-01-01');
    assert.equal(s.stored, before);
  } finally {
    await app.close();
  }
});

test('a broken record is refused at start with its message and left as it is', async () => {
  const app = await openData();
  try {
    const { page } = app;
    const bad = `data:image/png;base64,${jpegBase64}`;
    // A sound PNG header followed by nothing a decoder can use.
    const broken = Buffer.concat([readFileSync(`${tmp.dir}/logo.png`).subarray(0, 33), Buffer.alloc(60)]).toString('base64');
    const cases = [
      ['no JSON', '{"project": ', RESTORE_FAILED],
      ['empty text', '', RESTORE_FAILED],
      ['a list', JSON.stringify(['', '', '', '', null]), RESTORE_FAILED],
      ['null', 'null', RESTORE_FAILED],
      ['a key missing', JSON.stringify({ project: '', location: '', date: '', author: '' }), RESTORE_FAILED],
      ['a key more', record({ extra: 1 }), RESTORE_FAILED],
      ['91 characters in "Ort"', record({ location: 'x'.repeat(91) }), RESTORE_FAILED],
      ['no real day', record({ date: '2026-04-31' }), RESTORE_FAILED],
      ['a number as date', record({ date: 20260101 }), RESTORE_FAILED],
      ['a GIF logo', record({ logo: 'data:image/gif;base64,R0lGODlh' }), INVALID],
      ['a logo with inner padding', record({ logo: 'data:image/png;base64,iVBO=w0K' }), DAMAGED],
      ['a JPEG declared as PNG', record({ logo: bad }), WRONG_TYPE],
      ['a PNG that does not decode', record({ logo: `data:image/png;base64,${broken}` }), UNREADABLE],
      ['a number as logo', record({ logo: 7 }), MISSING],
      ['an object as logo', record({ logo: { size: 100 } }), MISSING],
    ];
    for (const [name, value, message] of cases) {
      await restart(page, value);
      const s = await view(page);
      const day = await pageToday(page);
      assert.equal(s.notice, message, name);
      assert.deepEqual(s.fields, { project: '', location: '', date: day, author: '' }, name);
      assert.deepEqual([s.logo, s.chooseShown, s.dirty], [null, true, false], name);
      assert.equal(s.stored, value, `${name}: the record is left as it was`);
    }
    // The next accepted edit overwrites it.
    await page.fill('#project', 'Neu angefangen');
    assert.equal(JSON.parse((await view(page)).stored).project, 'Neu angefangen');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('remembered texts with characters a field cannot hold are cleaned, not refused', async () => {
  const app = await openData();
  try {
    const { page } = app;
    const cases = [
      [{ project: 'Alt\u000bbau', author: 'An\u0007na' }, { project: 'Alt bau', author: 'Anna' }],
      [{ project: 'a\nb', location: 'K\u2028\u00f6ln\r\n' }, { project: 'a b', location: 'K öln ' }],
    ];
    for (const [texts, shown] of cases) {
      await restart(page, record(texts));
      const s = await view(page);
      assert.equal(s.notice, null);
      assert.deepEqual(s.fields, { project: 'Altbau', location: 'Köln', date: '2020-02-29', author: 'Anna', ...shown });
      assert.equal(s.dirty, false);
    }
    // Still refused: a text too long after cleaning.
    await restart(page, record({ location: `${'x'.repeat(90)}\u0007y` }));
    assert.equal((await view(page)).notice, RESTORE_FAILED);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a store that refuses writing is reported once, and the data stay in the fields', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.evaluate(() => {
      Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await page.fill('#project', 'Erster Versuch');
    assert.equal((await view(page)).notice, MEMORY_FAILED);
    await page.click('#notification-close');
    await page.fill('#project', 'Zweiter Versuch');
    const s = await view(page);
    assert.equal(s.notice, null);
    assert.equal(s.fields.project, 'Zweiter Versuch');
    assert.equal(s.stored, null);
  } finally {
    await app.close();
  }
});
