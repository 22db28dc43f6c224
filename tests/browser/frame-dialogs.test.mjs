// The confirmation dialog, the about dialog, "Neu" and `today`.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, serve } from './lib/browser.mjs';

let app;
/** @type {import('playwright-core').Page} */
let page;

before(async () => {
  app = await openApp();
  page = app.page;
});

after(() => app.close());

beforeEach(() => page.reload());

const isOpen = (id) => page.evaluate((id) => document.getElementById(id).open, id);
const focused = () => page.evaluate(() => document.activeElement?.id);

/** Starts `confirmDiscard` in the page; its answer lands in window.answer. */
async function ask() {
  await page.evaluate(async () => {
    const m = await import('./app.js');
    window.answer = 'pending';
    m.confirmDiscard('Titel?', 'Der Text.', 'Verwerfen').then((a) => {
      window.answer = a;
    });
  });
  await page.waitForFunction(() => document.getElementById('confirm').open);
}

test('confirmDiscard: "Abbrechen" has the focus; only the confirming button answers true', async (t) => {
  const ways = [
    { name: '"Abbrechen"', act: () => page.getByRole('button', { name: 'Abbrechen' }).click(), answer: false },
    { name: 'Esc', act: () => page.keyboard.press('Escape'), answer: false },
    { name: 'Enter on the focused "Abbrechen"', act: () => page.keyboard.press('Enter'), answer: false },
    { name: 'the confirming button', act: () => page.getByRole('button', { name: 'Verwerfen' }).click(), answer: true },
  ];
  for (const way of ways) {
    await t.test(way.name, async () => {
      await page.reload();
      await ask();
      assert.equal(await focused(), 'confirm-cancel');
      assert.equal(await page.locator('#heading-confirm').textContent(), 'Titel?');
      assert.equal(await page.locator('#confirm-text').textContent(), 'Der Text.');
      await way.act();
      await page.waitForFunction(() => window.answer !== 'pending');
      assert.equal(await page.evaluate(() => window.answer), way.answer);
      assert.equal(await isOpen('confirm'), false);
    });
  }
});

test('the confirmation dialog asks one question at a time', async () => {
  await ask();
  const second = await page.evaluate(async () => (await import('./app.js')).confirmDiscard('Zweite?', 'x', 'Ja'));
  assert.equal(second, false);
  assert.equal(await page.locator('#heading-confirm').textContent(), 'Titel?');
  // A result from an earlier question does not carry over.
  await page.getByRole('button', { name: 'Verwerfen' }).click();
  await page.waitForFunction(() => window.answer === true);
  await ask();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.answer !== 'pending');
  assert.equal(await page.evaluate(() => window.answer), false);
});

test('the about dialog opens from its button and closes by either button and by Esc', async (t) => {
  const ways = [
    { name: 'x', act: () => page.getByRole('button', { name: 'Schließen', exact: true }).first().click() },
    { name: '"Schließen"', act: () => page.locator('#close-info-button').click() },
    { name: 'Esc', act: () => page.keyboard.press('Escape') },
  ];
  for (const way of ways) {
    await t.test(way.name, async () => {
      await page.reload();
      await page.getByRole('button', { name: 'Über MerkaloBilder' }).click();
      assert.equal(await isOpen('info'), true);
      const dialog = page.getByRole('dialog', { name: 'Über MerkaloBilder' });
      assert.match(await dialog.innerText(), /Version 1\.0\.0 · Alle Daten bleiben auf diesem Rechner\./);
      assert.equal(await dialog.locator('strong').textContent(), 'Alle Daten bleiben auf diesem Rechner.');
      await way.act();
      assert.equal(await isOpen('info'), false);
    });
  }
});

/** Puts the output options off their defaults and marks the project as changed or not. */
async function changeProject(dirty) {
  // The example flag comes only with a swapped-in example project.
  await page.evaluate(async () => {
    const m = await import('./app.js');
    m.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, [], null, { isExample: true });
  });
  await page.locator('.segment', { hasText: '2' }).click();
  await page.locator('#quality').selectOption('high');
  await page.evaluate(async (dirty) => {
    const m = await import('./app.js');
    if (!dirty) m.state.markSaved();
    m.notify('Foto 1 entfernt.', { undo: () => {} });
  }, dirty);
}

const project = () =>
  page.evaluate(async () => {
    const m = await import('./app.js');
    return {
      dirty: m.state.dirty,
      demo: m.state.demo,
      perPage: m.outputOptions().perPage,
      quality: m.outputOptions().quality,
      notification: !document.getElementById('notification').hidden,
    };
  });

const emptied = { dirty: false, demo: false, perPage: 4, quality: 'standard', notification: false };

test('"Neu" without unsaved changes asks nothing and empties the project', async () => {
  await changeProject(false);
  // What "Neu" hands on to be shown in the project data fields.
  await page.evaluate(async () => {
    const m = await import('./app.js');
    m.state.subscribe((change) => {
      if (change.kind === 'replace') window.shown = { data: { ...m.state.header, ...m.state.options }, image: m.state.logo, today: m.today() };
    });
  });
  await page.getByRole('button', { name: 'Neu' }).click();
  assert.equal(await isOpen('confirm'), false);
  assert.deepEqual(await project(), emptied);
  assert.equal(await focused(), 'project');
  const { data, image, today } = await page.evaluate(() => window.shown);
  assert.deepEqual(data, { project: '', location: '', date: today, author: '', perPage: 4, quality: 'standard', cover: false, index: false });
  assert.equal(image, null);
});

test('"Neu" with unsaved changes asks "Projekt ersetzen?"; only "Ersetzen" replaces', async (t) => {
  const kept = { dirty: true, demo: true, perPage: 2, quality: 'high', notification: true };
  const ways = [
    { name: '"Abbrechen"', act: () => page.getByRole('button', { name: 'Abbrechen' }).click(), after: kept },
    { name: 'Esc', act: () => page.keyboard.press('Escape'), after: kept },
    { name: '"Ersetzen"', act: () => page.getByRole('button', { name: 'Ersetzen' }).click(), after: emptied },
  ];
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  for (const way of ways) {
    await t.test(way.name, async () => {
      await page.reload();
      await changeProject(true);
      await page.getByRole('button', { name: 'Neu' }).click();
      await page.waitForFunction(() => document.getElementById('confirm').open);
      assert.equal(await page.locator('#heading-confirm').textContent(), 'Projekt ersetzen?');
      assert.equal(
        await page.locator('#confirm-text').textContent(),
        'Ihre aktuellen Fotos und Eingaben werden ersetzt. Nicht gespeicherte Änderungen gehen verloren.',
      );
      await way.act();
      await page.waitForFunction(() => !document.getElementById('confirm').open);
      assert.deepEqual(await project(), way.after);
      if (way.after === emptied) assert.equal(await focused(), 'project');
    });
  }
});

test('today is the calendar day of the local clock and time zone, not of UTC', async (t) => {
  const cases = [
    // 23:30 on 14 December in Berlin is already 22:30 UTC of the same day: no difference.
    { zone: 'Europe/Berlin', at: '2026-12-14T22:30:00Z', day: '2026-12-14' },
    // UTC+14: midday UTC is past midnight there.
    { zone: 'Pacific/Kiritimati', at: '2026-12-14T12:00:00Z', day: '2026-12-15' },
    // UTC−10: early morning UTC is still the evening before.
    { zone: 'Pacific/Honolulu', at: '2027-01-01T03:00:00Z', day: '2026-12-31' },
  ];
  const server = await serve();
  // The file's Chromium, with a context of its own per zone.
  const { browser } = app;
  try {
    for (const c of cases) {
      await t.test(c.zone, async () => {
        const context = await browser.newContext({ timezoneId: c.zone });
        try {
          const p = await context.newPage();
          await p.clock.setFixedTime(new Date(c.at));
          await p.goto(`${server.url}/index.html`);
          assert.equal(await p.evaluate(async () => (await import('./app.js')).today()), c.day);
        } finally {
          await context.close();
        }
      });
    }
  } finally {
    await server.close();
  }
});
