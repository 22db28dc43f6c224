// "Datei gespeichert." in the host offers the saved file: "Öffnen" for a PDF and "Ordner anzeigen"
// for any; each asks the host for the file it saved and hides the bar. A download offers nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, notice, command, hostLog } from './flows-page.mjs';

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

/** The buttons the bar shows now, in order, with the look each has. */
function barButtons(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#notification button')]
      .filter((b) => /** @type {HTMLElement} */ (b).offsetParent !== null)
      .map((b) => {
        const style = getComputedStyle(b);
        return {
          name: b.getAttribute('aria-label') ?? b.textContent,
          look: [style.color, style.textDecorationLine, style.fontSize, style.fontWeight, style.minHeight, style.paddingTop,
            style.paddingLeft, style.borderRadius].join(' '),
        };
      }),
  );
}

/** The buttons' names, and whether every text button looks like "Rückgängig" does. */
async function offered(page) {
  const buttons = await barButtons(page);
  const undoLook = await page.evaluate(() => {
    const undo = /** @type {HTMLElement} */ (document.getElementById('notification-undo'));
    undo.hidden = false;
    const style = getComputedStyle(undo);
    const look = [style.color, style.textDecorationLine, style.fontSize, style.fontWeight, style.minHeight, style.paddingTop,
      style.paddingLeft, style.borderRadius].join(' ');
    undo.hidden = true;
    return look;
  });
  const texts = buttons.filter((b) => b.name !== 'Hinweis schließen');
  for (const b of texts) assert.equal(b.look, undoLook, `${b.name} looks like "Rückgängig"`);
  return buttons.map((b) => b.name);
}

test('after a save in the host the bar offers the saved file; each action asks the host and hides the bar', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, ['Riss', 'Plan', 'Ecke']);
    const cases = [
      { name: 'PDF, opened', button: 'pdf', offers: ['Öffnen', 'Ordner anzeigen', 'Hinweis schließen'], click: 'Öffnen', asks: 'saved_open' },
      { name: 'PDF, folder', button: 'pdf', offers: ['Öffnen', 'Ordner anzeigen', 'Hinweis schließen'], click: 'Ordner anzeigen', asks: 'saved_show' },
      // "Öffnen" is for the PDF; the Word file is shown in its folder.
      { name: 'Word file', button: 'docx', offers: ['Ordner anzeigen', 'Hinweis schließen'], click: 'Ordner anzeigen', asks: 'saved_show' },
      // A project would open in this program again: only its folder.
      { name: 'project', button: 'save', offers: ['Ordner anzeigen', 'Hinweis schließen'], click: 'Ordner anzeigen', asks: 'saved_show' },
    ];
    for (const c of cases) {
      await command(page, c.button);
      assert.equal(await notice(page), 'Datei gespeichert.', c.name);
      assert.deepEqual(await offered(page), c.offers, c.name);
      await hostLog(page);
      await page.locator('#notification').getByRole('button', { name: c.click, exact: true }).click();
      assert.equal(await notice(page), null, `${c.name}: the bar is gone`);
      await page.waitForFunction(() => (/** @type {any} */ (window)).hostCalls.length > 0);
      const calls = await page.evaluate(() => (/** @type {any} */ (window)).hostCalls);
      assert.deepEqual(calls, [{ command: c.asks, args: {} }], c.name);
    }

    // Nothing saved, nothing offered.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript = { save_begin: false }));
    await command(page, 'pdf');
    assert.equal(await notice(page), 'Speichern abgebrochen.');
    assert.deepEqual(await offered(page), ['Hinweis schließen']);

    // The host's refusal stays on screen in its own words.
    await page.evaluate(() => {
      (/** @type {any} */ (window)).hostScript = { saved_open: { reject: 'Öffnen ist nur für ein gespeichertes PDF möglich.' } };
    });
    await command(page, 'pdf');
    await page.locator('#notification').getByRole('button', { name: 'Öffnen', exact: true }).click();
    await page.waitForFunction(() => document.getElementById('notification-text')?.textContent !== '');
    assert.equal(await notice(page), 'Öffnen ist nur für ein gespeichertes PDF möglich.');
    assert.deepEqual(await offered(page), ['Hinweis schließen']);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the bar\'s actions look like "Rückgängig" in both themes', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await page.setViewportSize({ width: 1180, height: 780 });
    await addPhotos(page, set, ['Riss', 'Plan', 'Ecke']);
    for (const theme of ['light', 'dark']) {
      const dark = await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme === 'dark');
      if (dark !== (theme === 'dark')) await page.click('#theme');
      await command(page, 'pdf');
      // In each theme the actions look as "Rückgängig" does there.
      assert.deepEqual(await offered(page), ['Öffnen', 'Ordner anzeigen', 'Hinweis schließen'], theme);
      // The pointer over "Öffnen" and the keyboard's focus on "Ordner anzeigen".
      await page.keyboard.press('Shift+Tab');
      await page.locator('#notification').getByRole('button', { name: 'Ordner anzeigen' }).focus();
      await page.locator('#notification').getByRole('button', { name: 'Öffnen', exact: true }).hover();
      const shots = process.env.MERKALO_SHOTS;
      if (shots) await page.screenshot({ path: path.join(shots, `saved-actions-${theme}.png`), clip: { x: 580, y: 660, width: 600, height: 120 } });
    }
  } finally {
    await app.close();
  }
});

test('without the host the download is started and nothing is offered', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    await addPhotos(page, set, ['Riss', 'Plan', 'Ecke']);
    for (const button of ['pdf', 'save']) {
      const download = page.waitForEvent('download');
      await command(page, button);
      await download;
      assert.equal(await notice(page), 'Download gestartet.');
      assert.deepEqual(await offered(page), ['Hinweis schließen']);
    }
  } finally {
    await app.close();
  }
});
