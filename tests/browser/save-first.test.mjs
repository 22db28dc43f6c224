// The questions before unsaved work would be lost ("Projekt ersetzen?", "MerkaloBilder schließen?")
// offer "Speichern" first while the project can be saved; it saves as the header's "Speichern"
// does and goes on only once the project is saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openFlows, idle, notice, hostLog } from './flows-page.mjs';

const FAILURE = 'Speichern fehlgeschlagen: Keine Berechtigung';

/** The page afresh, with a project of unsaved changes: "Projekt / Objekt" typed in. */
async function changedProject(page) {
  // Nothing remembered from the case before.
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    w.app = await import('/app.js');
    w.hostCalls = [];
    w.hostBytes = [];
  });
  await page.fill('#project', 'Bergstraße 12');
  assert.equal(await page.evaluate(() => window.app.state.dirty), true);
}

/** The question's buttons as shown, in order, and the one with the focus. */
async function question(page) {
  await page.waitForFunction(() => document.getElementById('confirm').open);
  return page.evaluate(() => ({
    heading: document.getElementById('heading-confirm').textContent,
    buttons: [...document.querySelectorAll('#confirm .dialog-buttons button')]
      .filter((b) => !b.hidden)
      .map((b) => b.textContent),
    focused: document.activeElement?.id,
  }));
}

const what = (page) =>
  page.evaluate(() => ({ project: window.app.state.header.project, dirty: window.app.state.dirty }));

// How the save dialog of the stand-in host answers, and what then became of the project.
const answers = [
  { name: 'saved', script: {}, goesOn: true, message: 'Datei gespeichert.' },
  { name: 'the save dialog cancelled', script: { save_begin: false }, goesOn: false, message: 'Speichern abgebrochen.' },
  { name: 'the save failed', script: { save_begin: { reject: FAILURE } }, goesOn: false, message: FAILURE },
];

test('"Projekt ersetzen?": "Speichern" saves first and replaces only once saved', async (t) => {
  const app = await openFlows({ host: true });
  const { page } = app;
  try {
    for (const answer of answers) {
      await t.test(answer.name, async () => {
        await changedProject(page);
        await page.evaluate((script) => (window.hostScript = script), answer.script);
        await page.click('#new');
        assert.deepEqual(await question(page), {
          heading: 'Projekt ersetzen?', buttons: ['Speichern', 'Abbrechen', 'Ersetzen'], focused: 'confirm-cancel',
        });
        await page.click('#confirm-save');
        // Until the project is replaced, or the message says why not.
        await page.waitForFunction(
          (message) => window.app.state.header.project === '' || document.getElementById('notification-text').textContent === message,
          answer.message,
        );
        await idle(page);
        const log = await hostLog(page);
        assert.equal(log.calls[0], 'save_begin');
        if (answer.goesOn) {
          assert.ok(log.bytes.includes(Buffer.from('Bergstraße 12')), 'the saved project holds the change');
          assert.deepEqual(await what(page), { project: '', dirty: false });
        } else {
          assert.deepEqual(await what(page), { project: 'Bergstraße 12', dirty: true });
        }
        assert.equal(await notice(page), answer.goesOn ? null : answer.message);
      });
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

/** Delivers a close request to the page's guard; resolves to whether it was refused, once handled. */
async function requestClose(page) {
  await page.evaluate(() => {
    window.refused = null;
    let refused = false;
    window.app.closeRequested({ preventDefault: () => (refused = true) }).then(() => (window.refused = refused));
  });
}

test('"MerkaloBilder schließen?": "Speichern" saves first and closes only once saved', async (t) => {
  const app = await openFlows({ host: true });
  const { page } = app;
  try {
    for (const answer of answers) {
      await t.test(answer.name, async () => {
        await changedProject(page);
        await page.evaluate((script) => (window.hostScript = script), answer.script);
        await requestClose(page);
        assert.deepEqual(await question(page), {
          heading: 'MerkaloBilder schließen?', buttons: ['Speichern', 'Abbrechen', 'Schließen'], focused: 'confirm-cancel',
        });
        await page.click('#confirm-save');
        await page.waitForFunction(() => window.refused !== null);
        assert.equal(await page.evaluate(() => window.refused), !answer.goesOn);
        const log = await hostLog(page);
        assert.equal(log.calls[0], 'save_begin');
        if (answer.goesOn) assert.ok(log.bytes.includes(Buffer.from('Bergstraße 12')), 'saved before closing');
        assert.deepEqual(await what(page), { project: 'Bergstraße 12', dirty: !answer.goesOn });
        if (!answer.goesOn) assert.equal(await notice(page), answer.message);
      });
    }

    await t.test('Esc with "Speichern" offered answers as "Abbrechen"', async () => {
      await changedProject(page);
      await requestClose(page);
      await question(page);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.refused !== null);
      assert.equal(await page.evaluate(() => window.refused), true);
      assert.deepEqual((await hostLog(page)).calls, []);
    });

    // Where the header's "Speichern" could not save either, the question offers only what it did.
    const without = [
      { name: 'the header\'s "Speichern" disabled', set: () => (document.getElementById('save').disabled = true) },
      { name: 'the marking editor open', set: () => document.getElementById('editor').showModal() },
    ];
    for (const c of without) {
      await t.test(`no "Speichern" with ${c.name}`, async () => {
        await changedProject(page);
        await page.evaluate(c.set);
        await requestClose(page);
        assert.deepEqual((await question(page)).buttons, ['Abbrechen', 'Schließen']);
        await page.click('#confirm-cancel');
        await page.waitForFunction(() => window.refused !== null);
        assert.equal(await page.evaluate(() => window.refused), true);
      });
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('in the plain browser "Speichern" in "Projekt ersetzen?" downloads the project, then replaces it', async () => {
  const app = await openFlows();
  const { page } = app;
  try {
    await changedProject(page);
    await page.click('#new');
    assert.deepEqual((await question(page)).buttons, ['Speichern', 'Abbrechen', 'Ersetzen']);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#confirm-save')]);
    await idle(page);
    const bytes = await readFile(await download.path());
    assert.ok(bytes.subarray(0, 14).equals(Buffer.from('MerkaloBilder/')), 'a project file');
    assert.ok(bytes.includes(Buffer.from('Bergstraße 12')), 'with the change');
    await page.waitForFunction(() => window.app.state.header.project === '');
    assert.deepEqual(await what(page), { project: '', dirty: false });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
