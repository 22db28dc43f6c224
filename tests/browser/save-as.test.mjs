// "Speichern" and "Speichern unter …": in the plain browser both download the project; with the
// host, "Speichern" names the project's own file once the host holds one, "Speichern unter …" and
// Ctrl+Shift+S always ask, and "Neu" leaves the project without a file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openFlows, makeSet, addPhotos, fillHeader, idle } from './flows-page.mjs';
import { pressed } from './lib/waits.mjs';

const HEADER = { project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg Weiß' };
const NAME = 'MerkaloBilder-Wohnhaus Bergstraße.merkalobilder';

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

/** Runs `act` and waits for the download it starts; yields its name and bytes. */
async function download(page, act) {
  const [started] = await Promise.all([page.waitForEvent('download'), act()]);
  await idle(page);
  return { name: started.suggestedFilename(), bytes: await readFile(await started.path()) };
}

/** The key outside any field, as the window's keys are meant. */
async function key(page, combination) {
  await page.evaluate(() => (/** @type {HTMLElement} */ (document.activeElement))?.blur?.());
  await pressed(page, combination);
}

test('in the plain browser "Speichern unter …" and Ctrl+Shift+S download what "Speichern" downloads', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    const button = await page.evaluate(() => {
      const b = /** @type {HTMLButtonElement} */ (document.getElementById('save-as'));
      return { label: b.getAttribute('aria-label'), keys: b.getAttribute('aria-keyshortcuts'), title: b.title,
        group: b.closest('[role=group]')?.getAttribute('aria-label'), after: b.previousElementSibling?.id };
    });
    assert.deepEqual(button, { label: 'Speichern unter …', keys: 'Control+Shift+S', title: 'Speichern unter … (Strg+Umschalt+S)',
      group: 'Projekt', after: 'save' });

    await fillHeader(page, HEADER);
    await addPhotos(page, set, ['Ansicht', 'Plan', 'Detail']);
    const saved = await download(page, () => page.click('#save'));
    assert.equal(saved.name, NAME);
    for (const [what, act] of [
      ['button', () => page.click('#save-as')],
      ['keys', () => key(page, 'Control+Shift+S')],
    ]) {
      const got = await download(page, act);
      assert.equal(got.name, NAME, what);
      assert.ok(got.bytes.equals(saved.bytes), what);
    }
    // In a field the keys are the field's.
    await page.evaluate(() => ((/** @type {any} */ (window)).clicked = []));
    await page.evaluate(() => document.getElementById('save-as')?.addEventListener('click', () => (/** @type {any} */ (window)).clicked.push('save-as')));
    await page.focus('#project');
    await pressed(page, 'Control+Shift+S');
    assert.deepEqual(await page.evaluate(() => (/** @type {any} */ (window)).clicked), []);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('with the host "Speichern" saves into the file the host holds; "Speichern unter …" asks; "Neu" has no file', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await fillHeader(page, HEADER);
    /** The arguments of every save_begin since the last look, and the page's file name now. */
    const begun = () => page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const args = w.hostCalls.filter((/** @type {any} */ c) => c.command === 'save_begin').map((/** @type {any} */ c) => c.args);
      w.hostCalls = [];
      return { args, file: w.app.currentFileName() };
    });
    const run = async (act) => {
      await act();
      await idle(page);
      return begun();
    };
    const askPdf = { kind: 'pdf', name: 'MerkaloBilder-Wohnhaus Bergstraße.pdf' };
    const ask = { kind: 'merkalobilder', name: NAME };

    // No file yet: "Speichern" asks, proposing the name the plain browser would.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript = { current_file_name: 'Bergstraße 12.merkalobilder' }));
    assert.deepEqual(await run(() => key(page, 'Control+s')), { args: [ask], file: 'Bergstraße 12.merkalobilder' });
    // Now the host holds the saved file: Ctrl+S writes to it; the others ask.
    assert.deepEqual(await run(() => key(page, 'Control+s')), { args: [{ ...ask, place: 'current' }], file: 'Bergstraße 12.merkalobilder' });
    assert.deepEqual(await run(() => page.click('#save')), { args: [{ ...ask, place: 'current' }], file: 'Bergstraße 12.merkalobilder' });
    assert.deepEqual(await run(() => page.click('#save-as')), { args: [ask], file: 'Bergstraße 12.merkalobilder' });
    assert.deepEqual(await run(() => key(page, 'Control+Shift+S')), { args: [ask], file: 'Bergstraße 12.merkalobilder' });
    await addPhotos(page, set, ['Ansicht']);
    assert.deepEqual(await run(() => page.click('#pdf')), { args: [askPdf], file: 'Bergstraße 12.merkalobilder' });

    // A save cancelled in the dialog keeps the file the host holds.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript = { save_begin: false }));
    assert.deepEqual(await run(() => page.click('#save-as')), { args: [ask], file: 'Bergstraße 12.merkalobilder' });

    // "Neu": the host forgets the file, and "Speichern" asks again.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript = { current_file_name: null }));
    await page.evaluate(() => (/** @type {any} */ (window)).app.state.markSaved());
    await page.click('#new');
    await idle(page);
    const forgot = await page.evaluate(() => (/** @type {any} */ (window)).hostCalls.map((/** @type {any} */ c) => c.command));
    assert.ok(forgot.includes('current_file_forget'), forgot.join());
    assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.currentFileName()), null);
    assert.deepEqual((await run(() => key(page, 'Control+s'))).args, [{ kind: 'merkalobilder', name: 'MerkaloBilder.merkalobilder' }]);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
