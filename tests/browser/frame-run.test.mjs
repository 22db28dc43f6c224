// `run`: one task at a time behind the busy dialog, which Esc never closes; failures end in
// one persistent notification.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

const FAILED = 'Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.';

let app;
/** @type {import('playwright-core').Page} */
let page;

before(async () => {
  app = await openApp();
  page = app.page;
});

after(() => app.close());

beforeEach(async () => {
  await page.reload();
  // A task that runs until the test releases it: window.finish() / window.fail(error).
  await page.evaluate(async () => {
    const m = await import('./app.js');
    window.m = m;
    window.started = [];
    window.hold = (name) =>
      m.run(`${name} …`, () => {
        window.started.push(name);
        return new Promise((resolve, reject) => {
          window.finish = resolve;
          window.fail = reject;
        });
      });
  });
});

const busyOpen = () => page.evaluate(() => document.getElementById('busy').open);

test('a second task is dropped silently while one runs, and runs once the first has ended', async () => {
  await page.evaluate(() => {
    window.first = window.hold('Fotos hinzufügen');
  });
  assert.equal(await busyOpen(), true);
  assert.equal(await page.locator('#busy-text').textContent(), 'Fotos hinzufügen …');
  assert.equal(await page.evaluate(() => window.m.running), true);

  const second = await page.evaluate(() => window.m.run('Projekt speichern …', () => window.started.push('second')));
  assert.equal(second, false);
  assert.deepEqual(await page.evaluate(() => window.started), ['Fotos hinzufügen']);
  assert.equal(await page.locator('#busy-text').textContent(), 'Fotos hinzufügen …');
  assert.equal(await page.locator('#notification').isVisible(), false, 'no message for a dropped request');

  assert.equal(await page.evaluate(() => (window.finish(), window.first)), true);
  assert.equal(await busyOpen(), false);
  assert.equal(await page.evaluate(() => window.m.running), false);
  assert.equal(await page.evaluate(() => window.m.run('Beispiel laden …', () => window.started.push('third'))), true);
  assert.deepEqual(await page.evaluate(() => window.started), ['Fotos hinzufügen', 'third']);
});

test('no task starts while the confirmation dialog or the marking editor is open', async (t) => {
  for (const id of ['confirm', 'editor']) {
    await t.test(id, async () => {
      await page.reload();
      const result = await page.evaluate(async (id) => {
        const m = await import('./app.js');
        const dialog = /** @type {HTMLDialogElement} */ (document.getElementById(id));
        dialog.showModal();
        let ran = false;
        const ok = await m.run('Fotos hinzufügen …', () => {
          ran = true;
        });
        return { ok, ran, busy: document.getElementById('busy').open };
      }, id);
      assert.deepEqual(result, { ok: false, ran: false, busy: false });
    });
  }
});

test('Esc never closes the busy dialog; closed by other means while running, it opens again', async () => {
  await page.evaluate(() => {
    window.first = window.hold('PDF erstellen');
  });
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('Escape');
    assert.equal(await busyOpen(), true, `after Esc ${i + 1}`);
  }
  // As some platforms do after repeated Esc: the dialog closes although cancelling is refused.
  await page.evaluate(() => {
    const busy = /** @type {HTMLDialogElement} */ (document.getElementById('busy'));
    const closed = new Promise((resolve) => busy.addEventListener('close', resolve, { once: true }));
    busy.close();
    return closed;
  });
  assert.equal(await busyOpen(), true);
  // Still modal: the rest of the window cannot be reached.
  assert.equal(await page.evaluate(() => document.querySelector('main').matches(':modal, :modal *')), false);
  assert.equal(await page.evaluate(() => document.getElementById('busy').matches(':modal')), true);
  await page.evaluate(() => (window.finish(), window.first));
  assert.equal(await busyOpen(), false);
});

test('what a task writes for screen readers behind the busy dialog is written again once it has gone', async (t) => {
  // The busy dialog hides the rest of the window from assistive technology, so a message
  // written meanwhile must change once more where it can be heard.
  const cases = [
    { name: 'announcement and summary', task: 'both', last: { announcement: 'Ein Foto hinzugefügt.', 'notification-text': '0 von 1 übernommen.' } },
    { name: 'failure', task: 'fail', last: { 'notification-text': FAILED } },
    { name: 'nothing written', task: 'none', last: {} },
    { name: 'replaced after the task', task: 'replaced', last: {} },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.reload();
      const result = await page.evaluate(async (kind) => {
        const m = await import('./app.js');
        const busy = document.getElementById('busy');
        const announcement = document.getElementById('announcement');
        announcement.textContent = 'Foto von Position 2 nach 1 verschoben.';
        /** In mutation order: the busy dialog opening and closing, and every write. */
        const events = [];
        const log = (records) => {
          for (const r of records) {
            if (r.target === busy) events.push(busy.open ? 'open' : 'closed');
            else {
              const region = [announcement, document.getElementById('notification-text')].find((x) => x.contains(r.target));
              events.push([region.id, region.textContent]);
            }
          }
        };
        const watch = new MutationObserver(log);
        watch.observe(busy, { attributes: true, attributeFilter: ['open'] });
        for (const id of ['announcement', 'notification-text']) {
          watch.observe(document.getElementById(id), { childList: true, characterData: true, subtree: true });
        }
        await m.run('Fotos hinzufügen …', async () => {
          await null;
          if (kind === 'both') {
            announcement.textContent = 'Ein Foto hinzugefügt.';
            m.notify('0 von 1 übernommen.', { persistent: true });
          }
          if (kind === 'fail') throw new Error('kaputt');
          if (kind === 'replaced') m.notify('Datei gespeichert.', { persistent: true });
        });
        if (kind === 'replaced') m.notify('Später', { persistent: true });
        // The writes again are set for REPEAT_MS once the dialog has closed, before run returned;
        // a timer of the same delay set after them fires after them, however late.
        await new Promise((resolve) => setTimeout(resolve, m.REPEAT_MS));
        log(watch.takeRecords());
        watch.disconnect();
        return { events, texts: [announcement.textContent, document.getElementById('notification-text').textContent] };
      }, c.task);
      const closed = result.events.lastIndexOf('closed');
      assert.ok(closed > 0, 'the busy dialog opened and closed');
      /** The last text written into each region after the dialog had closed. */
      const after = {};
      for (const e of result.events.slice(closed + 1)) after[e[0]] = e[1];
      if (c.task === 'replaced') {
        assert.deepEqual(after, { 'notification-text': 'Später' }, 'a newer message is not overwritten');
      } else {
        assert.deepEqual(after, c.last);
      }
      if (c.task === 'none') assert.equal(result.texts[0], 'Foto von Position 2 nach 1 verschoben.');
    });
  }
});

test('a failed task ends in one persistent notification: a Notice verbatim, anything else the generic text', async (t) => {
  const cases = [
    { name: 'Notice', shows: 'Das Logo ist zu groß.' },
    { name: 'check', shows: 'Keine gültige MerkaloBilder-Projektdatei.' },
    { name: 'check with a message', shows: 'Bitte prüfen Sie die Projektdaten und das Datum.' },
    { name: 'other error', shows: FAILED },
    { name: 'a thrown text', shows: FAILED },
    { name: 'an object named like a Notice', shows: FAILED },
  ];
  await page.clock.install();
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.reload();
      const ok = await page.evaluate(async (name) => {
        const m = await import('./app.js');
        m.notify('Vorher', { persistent: true });
        return m.run('Projekt öffnen …', async () => {
          await null;
          if (name === 'Notice') throw new m.Notice('Das Logo ist zu groß.');
          if (name === 'check') m.check(false);
          if (name === 'check with a message') m.check('', 'Bitte prüfen Sie die Projektdaten und das Datum.');
          if (name === 'other error') throw new TypeError('x is undefined');
          if (name === 'a thrown text') throw 'Speichern ist nur im Hauptfenster möglich.';
          throw { name: 'Notice', message: 'fremd' };
        });
      }, c.name);
      assert.equal(ok, false);
      assert.equal(await busyOpen(), false);
      assert.equal(await page.locator('#notification-text').textContent(), c.shows);
      assert.equal(await page.locator('#notification-undo').isVisible(), false);
      await page.clock.fastForward(120000);
      assert.equal(await page.locator('#notification').isVisible(), true, 'persistent');
    });
  }
});

test('run dismisses the previous notification; progress shows steps or runs without a value', async () => {
  await page.evaluate(() => {
    window.m.notify('Foto 1 entfernt.', { undo: () => {} });
    window.first = window.hold('Fotos hinzufügen');
  });
  assert.equal(await page.locator('#notification').isVisible(), false);
  const bar = () =>
    page.evaluate(() => {
      const bar = /** @type {HTMLProgressElement} */ (document.getElementById('busy-bar'));
      return { value: bar.hasAttribute('value') ? bar.value : null, max: bar.max, text: document.getElementById('busy-text').textContent };
    });
  assert.deepEqual(await bar(), { value: null, max: 1, text: 'Fotos hinzufügen …' });
  await page.evaluate(() => window.m.progress('Fotos hinzufügen …', 3, 8));
  assert.deepEqual(await bar(), { value: 3, max: 8, text: 'Fotos hinzufügen …' });
  await page.evaluate(() => window.m.progress('PDF speichern …'));
  assert.equal((await bar()).value, null);
  assert.equal((await bar()).text, 'PDF speichern …');
  // For assistive technology: a dialog named by its heading, read out as a status region, and the bar.
  const busy = page.locator('#busy');
  assert.equal(await busy.getByRole('status').getByRole('heading', { name: 'PDF speichern …' }).count(), 1);
  assert.equal(await page.getByRole('dialog', { name: 'PDF speichern …' }).count(), 1);
  assert.equal(await busy.getByRole('progressbar', { name: 'Fortschritt' }).count(), 1);
  await page.evaluate(() => (window.finish(), window.first));
});
