// The four project data fields: limits, the date display, tooltips and what an edit changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openData, view } from './project-data-page.mjs';

/** The calendar day of the page's own clock. */
const pageToday = (page) => page.evaluate(() => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
});

test('at start the fields are empty, the date is today and shown day first, nothing is changed', async () => {
  const app = await openData();
  try {
    const { page } = app;
    const s = await view(page);
    const day = await pageToday(page);
    assert.deepEqual(s.fields, { project: '', location: '', date: day, author: '' });
    assert.equal(s.dateDe, day.split('-').reverse().join('.'));
    assert.equal(s.dirty, false);
    assert.equal(s.stored, null, 'the start alone writes nothing');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('typed and pasted text stops at 90 characters; the tooltip shows the whole text', async () => {
  const app = await openData();
  try {
    const { page } = app;
    const long = 'Wohnhaus Bergstraße 12, Hinterhaus links, zweites Obergeschoss, Wohnung 7 mit Dachterrasse und Keller';
    for (const id of ['project', 'location', 'author']) {
      await page.click(`#${id}`);
      await page.keyboard.insertText(long);
      await page.type(`#${id}`, 'xyz');
      const { value, title } = await page.$eval(`#${id}`, (el) => ({ value: el.value, title: el.title }));
      assert.equal(value, long.slice(0, 90), id);
      assert.equal(title, value, id);
    }
    const s = await view(page);
    assert.equal(s.dirty, true);
    const stored = JSON.parse(s.stored);
    assert.equal(stored.author, long.slice(0, 90));
    // Emptying a field takes its tooltip away.
    await page.fill('#project', '');
    assert.equal(await page.$eval('#project', (el) => el.hasAttribute('title')), false);
  } finally {
    await app.close();
  }
});

test('the date display covers the field day.month.year unless it has the focus or is empty', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.fill('#date', '2026-12-14');
    await page.focus('#project');
    const shown = () => page.$eval('#date-de', (el) => ({ text: el.textContent, visible: getComputedStyle(el).display !== 'none' }));
    assert.deepEqual(await shown(), { text: '14.12.2026', visible: true });
    const box = await page.$eval('#date-de', (el) => {
      const d = el.getBoundingClientRect();
      const f = /** @type {HTMLElement} */ (el.previousElementSibling).getBoundingClientRect();
      const cs = getComputedStyle(el);
      return {
        top: d.top - f.top, bottom: f.bottom - d.bottom, left: d.left - f.left, right: f.right - d.right,
        pointer: cs.pointerEvents, hidden: el.getAttribute('aria-hidden'), figures: cs.fontVariantNumeric,
      };
    });
    assert.deepEqual(box, { top: 2, bottom: 2, left: 7, right: 35, pointer: 'none', hidden: 'true', figures: 'tabular-nums' });
    await page.focus('#date');
    assert.equal((await shown()).visible, false);
    await page.focus('#project');
    assert.deepEqual(await shown(), { text: '14.12.2026', visible: true });
    // A click falls through the display onto the field.
    await page.click('#date-de', { force: true });
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'date');
    await page.focus('#project');
    await page.fill('#date', '');
    assert.deepEqual(await shown(), { text: '', visible: false });
    const s = await view(page);
    assert.equal(s.fields.date, '');
    assert.equal(JSON.parse(s.stored).date, '');
  } finally {
    await app.close();
  }
});

test('eight digits typed into the date field are day, month and year', async () => {
  // German, as the host sets it: the field shows day, month, year.
  const app = await openData({ locale: 'de-DE' });
  try {
    const { page } = app;
    const cases = [['03122026', '2026-12-03', '03.12.2026'], ['29022024', '2024-02-29', '29.02.2024'], ['01012030', '2030-01-01', '01.01.2030']];
    for (const [typed, date, shown] of cases) {
      await page.focus('#project');
      await page.focus('#date');
      await page.keyboard.type(typed, { delay: 20 });
      await page.focus('#project');
      const s = await view(page);
      assert.deepEqual([s.fields.date, s.dateDe], [date, shown], typed);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the header reads the fields; showHeader fills them and their displays', async () => {
  const app = await openData();
  try {
    const { page } = app;
    await page.evaluate(() => /** @type {any} */ (window).app.showHeader(
      { project: 'Altbau', location: 'Köln', date: '0001-01-01', author: 'Anna\tB.' }, null));
    const s = await view(page);
    assert.deepEqual(s.fields, { project: 'Altbau', location: 'Köln', date: '0001-01-01', author: 'Anna\tB.' });
    assert.equal(s.dateDe, '01.01.0001');
    assert.equal(await page.$eval('#location', (el) => el.title), 'Köln');
    assert.equal(s.dirty, false, 'showing data is no edit');
  } finally {
    await app.close();
  }
});
