// From caption to caption by keyboard: Ctrl+Enter and Ctrl+Shift+Enter go to the next and the
// previous photo's caption, Ctrl+D in an empty caption takes the caption of the photo above.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, settle } from './photo-list-fixtures.mjs';
import { pressed } from './lib/waits.mjs';

const CRACK = 'Riss im Putz, Breite ca. 0,3 mm';

// A window of two rows of tiles: most captions are out of view at first.
const app = sharedApp({ viewport: { width: 1180, height: 780 } });

/** Which caption has the focus, where its caret is, and whether it is in view. */
function focusedCaption(page) {
  return page.evaluate(() => {
    const field = document.activeElement;
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const at = tiles.findIndex((tile) => tile.querySelector('.caption') === field);
    if (at < 0 || !(field instanceof HTMLTextAreaElement)) return null;
    const box = field.getBoundingClientRect();
    const view = document.getElementById('workspace').getBoundingClientRect();
    return {
      photo: at + 1,
      caretAtEnd: field.selectionStart === field.value.length && field.selectionEnd === field.value.length,
      inView: box.top >= Math.max(view.top, 0) && box.bottom <= Math.min(view.bottom, innerHeight),
    };
  });
}

/** @param {import('playwright-core').Page} page */
const captions = (page) => page.evaluate(async () => (await import('./app.js')).state.photos.map((p) => p.caption));

test('Ctrl+Enter goes to the next caption and Ctrl+Shift+Enter to the previous, in view, caret at the end', async () => {
  const { page } = app;
  const texts = Array.from({ length: 12 }, (_, i) => (i % 3 === 0 ? '' : `Foto ${i + 1} Wand`));
  await loadPhotos(page, texts);
  await page.locator('#photo-list > li').first().locator('.caption').click();
  for (let n = 2; n <= 12; n += 1) {
    await pressed(page, 'Control+Enter');
    assert.deepEqual(await focusedCaption(page), { photo: n, caretAtEnd: true, inView: true }, `forwards to ${n}`);
  }
  // At the last caption it stays; no line break is typed.
  await pressed(page, 'Control+Enter');
  assert.deepEqual(await focusedCaption(page), { photo: 12, caretAtEnd: true, inView: true });
  for (let n = 11; n >= 1; n -= 1) {
    await pressed(page, 'Control+Shift+Enter');
    assert.deepEqual(await focusedCaption(page), { photo: n, caretAtEnd: true, inView: true }, `back to ${n}`);
  }
  await pressed(page, 'Control+Shift+Enter');
  assert.equal((await focusedCaption(page))?.photo, 1);
  assert.deepEqual(await captions(page), texts, 'no caption changed');
  // Enter alone still breaks the line.
  await page.keyboard.type('oben');
  await pressed(page, 'Enter');
  await page.keyboard.type('unten');
  assert.equal((await captions(page))[0], 'oben\nunten');
});

test('Ctrl+D in an empty caption takes the one above, as one step; elsewhere it changes nothing', async () => {
  const { page } = app;
  const cases = [
    { name: 'empty, below a caption', photo: 2, after: [CRACK, CRACK, '', 'Fenster'] },
    { name: 'empty, below an empty one', photo: 3, after: [CRACK, '', '', 'Fenster'] },
    { name: 'not empty', photo: 4, after: [CRACK, '', '', 'Fenster'] },
    { name: 'the first photo', photo: 1, after: [CRACK, '', '', 'Fenster'] },
  ];
  for (const c of cases) {
    await loadPhotos(page, [CRACK, '', '', 'Fenster']);
    await settle(page);
    await page.locator('#photo-list > li').nth(c.photo - 1).locator('.caption').click();
    await pressed(page, 'Control+d');
    assert.deepEqual(await captions(page), c.after, c.name);
    const taken = c.after[c.photo - 1] !== [CRACK, '', '', 'Fenster'][c.photo - 1];
    const field = await page.evaluate(() => ({ value: document.activeElement.value, caret: document.activeElement.selectionStart }));
    assert.equal(field.value, c.after[c.photo - 1], `${c.name}: the field shows it`);
    if (taken) assert.equal(field.caret, field.value.length, `${c.name}: caret at the end`);
    assert.equal((await page.evaluate(async () => (await import('./app.js')).state.dirty)), taken, `${c.name}: dirty`);
  }
  // Typing on after Ctrl+D belongs to the same step; the project's undo takes both back.
  await loadPhotos(page, [CRACK, '']);
  await settle(page);
  await page.locator('#photo-list > li').nth(1).locator('.caption').click();
  await pressed(page, 'Control+d');
  await page.keyboard.type(', links');
  assert.deepEqual(await captions(page), [CRACK, `${CRACK}, links`]);
  await page.locator('#photo-list > li').nth(1).locator('.preview').focus();
  await pressed(page, 'Control+z');
  assert.deepEqual(await captions(page), [CRACK, '']);
  assert.equal(await page.locator('#photo-list > li').nth(1).locator('.caption').inputValue(), '');
});
