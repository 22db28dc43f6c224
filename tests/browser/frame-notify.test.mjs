// The notification bar: timers, "Rückgängig", closing, replacing, focus stopping the timer.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

let app;
/** @type {import('playwright-core').Page} */
let page;

before(async () => {
  app = await openApp();
  page = app.page;
  await page.clock.install();
  // Time moves only when a test says so.
  await page.clock.pauseAt(Date.now() + 1000);
});

after(() => app.close());

beforeEach(() => page.reload());

/** Calls an operation of the interface with plain arguments; `undo` as action counts its calls. */
function notify(text, withAction, persistent) {
  return page.evaluate(
    async ([text, withAction, persistent]) => {
      const m = await import('./app.js');
      window.undone = 0;
      const action = () => {
        window.undone++;
        window.hiddenInAction = document.getElementById('notification').hidden;
      };
      m.notify(text, { undo: withAction ? action : null, persistent });
    },
    [text, withAction, persistent],
  );
}

const shown = () => page.locator('#notification').isVisible();
const message = () => page.locator('#notification-text').textContent();

test('timed notifications disappear after 6 s, with "Rückgängig" after 15 s, persistent ones stay', async (t) => {
  const cases = [
    { name: 'plain', action: false, persistent: false, lasts: 6000 },
    { name: 'with action', action: true, persistent: false, lasts: 15000 },
    { name: 'persistent', action: false, persistent: true, lasts: Infinity },
    { name: 'persistent with action', action: true, persistent: true, lasts: Infinity },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.reload();
      await notify('Datei gespeichert.', c.action, c.persistent);
      assert.equal(await message(), 'Datei gespeichert.');
      assert.equal(await page.locator('#notification-undo').isVisible(), c.action);
      const before = Number.isFinite(c.lasts) ? c.lasts - 1 : 120000;
      await page.clock.runFor(before);
      assert.equal(await shown(), true, `still shown after ${before} ms`);
      if (Number.isFinite(c.lasts)) {
        await page.clock.runFor(1);
        assert.equal(await shown(), false, `gone after ${c.lasts} ms`);
      }
    });
  }
});

test('"Rückgängig" hides the bar first and then performs the action once', async () => {
  await notify('Foto 2 entfernt.', true, false);
  await page.locator('#notification-undo').click();
  assert.equal(await page.evaluate(() => window.undone), 1);
  assert.equal(await page.evaluate(() => window.hiddenInAction), true, 'dismissed before the action');
  assert.equal(await shown(), false);
  // The action is forgotten: the bar offers nothing afterwards.
  await notify('Hinweis', false, false);
  assert.equal(await page.locator('#notification-undo').isVisible(), false);
  assert.equal(await page.evaluate(() => window.undone), 0);
});

test('the close button dismisses; a new notification replaces the old one with its own timer', async () => {
  await notify('Erste', false, true);
  await page.getByRole('button', { name: 'Hinweis schließen' }).click();
  assert.equal(await shown(), false);

  // The first timer (6 s) must not cut the second (15 s) short.
  await notify('Datei gespeichert.', false, false);
  await page.clock.runFor(5000);
  await notify('Foto 1 entfernt.', true, false);
  await page.clock.runFor(14999);
  assert.equal(await message(), 'Foto 1 entfernt.');
  await page.clock.runFor(1);
  assert.equal(await shown(), false);

  // Nor may an old action survive into a notification without one.
  await notify('Foto 2 entfernt.', true, false);
  await notify('Datei gespeichert.', false, false);
  assert.equal(await page.locator('#notification-undo').isVisible(), false);
});

test('once the focus enters the bar, the timer stops for good', async () => {
  await notify('Foto 3 entfernt.', true, false);
  await page.clock.runFor(10000);
  await page.locator('#notification-undo').focus();
  await page.locator('#notification-close').focus();
  await page.locator('body').focus();
  await page.clock.runFor(60000);
  assert.equal(await shown(), true);
  assert.equal(await message(), 'Foto 3 entfernt.');
});

test('dismiss hides the bar, stops its timer and forgets the action', async () => {
  await notify('Foto 4 entfernt.', true, false);
  await page.evaluate(async () => (await import('./app.js')).dismiss());
  assert.equal(await shown(), false);
  await notify('Persistent', false, true);
  // The dismissed notification's timer is gone, so it cannot hide the next one.
  await page.clock.runFor(20000);
  assert.equal(await shown(), true);
});

test('actions beside "Rückgängig": each hides the bar first and runs once; they last 15 s and go with the bar', async () => {
  const offer = () =>
    page.evaluate(async () => {
      const m = await import('./app.js');
      window.ran = [];
      const action = (label) => ({ label, run: () => window.ran.push([label, document.getElementById('notification').hidden]) });
      m.notify('Datei gespeichert.', { actions: [action('Öffnen'), action('Ordner anzeigen')] });
    });
  const bar = page.locator('#notification');
  await offer();
  assert.equal(await bar.getByRole('button', { name: 'Rückgängig' }).isVisible(), false);
  await page.clock.runFor(14999);
  assert.equal(await shown(), true);
  await page.clock.runFor(1);
  assert.equal(await shown(), false);

  for (const label of ['Öffnen', 'Ordner anzeigen']) {
    await offer();
    await bar.getByRole('button', { name: label, exact: true }).click();
    assert.deepEqual(await page.evaluate(() => window.ran), [[label, true]]);
    assert.equal(await shown(), false);
  }

  // The focus in the bar keeps it, as for "Rückgängig".
  await offer();
  await bar.getByRole('button', { name: 'Ordner anzeigen' }).focus();
  await page.clock.runFor(60000);
  assert.equal(await shown(), true);
  // A notification without actions shows none of the old ones.
  await notify('Hinweis', false, false);
  assert.equal(await bar.getByRole('button', { name: 'Öffnen', exact: true }).count(), 0);
  assert.equal(await bar.getByRole('button', { name: 'Ordner anzeigen' }).count(), 0);
});
