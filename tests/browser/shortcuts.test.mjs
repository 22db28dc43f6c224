// Keyboard commands in headless Chromium: each key presses its button, but not inside a text
// field, not while a dialog is open, and Ctrl+P not while "PDF erstellen" is disabled; Ctrl+Q and
// Ctrl+W go through the close guard. The buttons announce their keys; the tooltips stay.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { openIntake, idle } from '../fixtures/intake-page.mjs';
import { pressed } from './lib/waits.mjs';

let tmp;
let png;
before(() => {
  tmp = tempDir();
  png = readFileSync(makeImage(tmp.dir, { name: 'a.png', format: 'png', w: 40, h: 30 }).file).toString('base64');
});
after(() => tmp?.remove());

/** Presses `key` with the focus on `focus` (the page when none); yields the buttons clicked. */
async function press(page, key, focus) {
  await page.evaluate(() => { window.clicked = []; });
  if (focus) await page.focus(focus);
  else await page.evaluate(() => { document.activeElement?.blur?.(); });
  await pressed(page, key);
  return page.evaluate(() => window.clicked);
}

test('each key presses its button outside fields and dialogs; the close keys ask through the guard', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    await page.evaluate(() => {
      for (const id of ['new', 'open', 'save', 'pdf']) {
        // Recorded and stopped here, so that no chooser, download or question follows.
        document.getElementById(id).addEventListener('click', (e) => { window.clicked.push(id); e.stopImmediatePropagation(); }, true);
      }
    });

    const keys = { N: 'new', O: 'open', S: 'save', P: 'pdf' };
    const shown = await page.evaluate((keys) => Object.values(keys).map((id) => {
      const b = document.getElementById(id);
      return [b.getAttribute('aria-keyshortcuts'), b.title];
    }), keys);
    assert.deepEqual(shown, [
      ['Control+N', 'Neues Projekt'], ['Control+O', 'Projekt aus JSON-Datei öffnen'],
      ['Control+S', 'Projekt mit allen Fotos als Projektdatei speichern'], ['Control+P', ''],
    ]);

    // "PDF erstellen" is disabled without photos: Ctrl+P does nothing then.
    assert.deepEqual(await press(page, 'Control+p'), []);
    await page.evaluate(async (b64) => {
      await window.app.run('Fotos hinzufügen …', () => window.app.addPhotos([new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'a.png')]));
    }, png);
    await idle(page);

    for (const [key, id] of Object.entries(keys)) {
      assert.deepEqual(await press(page, `Control+${key.toLowerCase()}`), [id], key);
      assert.deepEqual(await press(page, `Control+${key}`, '#project'), [], `${key} in a field`);
      assert.deepEqual(await press(page, `Control+${key}`, '#photo-list .tile textarea, #photo-list .tile input'), [], `${key} in a caption`);
      assert.deepEqual(await press(page, `Control+Alt+${key.toLowerCase()}`), [], `${key} with Alt`);
    }

    // While a dialog is open nothing is pressed.
    await page.click('#about');
    assert.deepEqual(await press(page, 'Control+n'), []);
    await page.keyboard.press('Escape');

    // The close keys: unsaved changes ask first; "Abbrechen" keeps the window.
    for (const key of ['Control+q', 'Control+w']) {
      await press(page, key);
      await page.waitForSelector('#confirm[open]');
      assert.equal(await page.textContent('#heading-confirm'), 'MerkaloBilder schließen?');
      await page.click('#confirm-cancel');
      assert.equal(await page.evaluate(() => document.getElementById('confirm').open), false);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
