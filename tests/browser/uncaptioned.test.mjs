// "2 Fotos ohne Bildunterschrift" in "PDF-Ausgabe": the count follows the captions, the button
// goes from one such caption to the next, and the report is made as before, without a question.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPhotos } from './photo-list-fixtures.mjs';
import { pressed, taskRun } from './lib/waits.mjs';

/** The button as the user sees it: null while hidden. */
function hint(page) {
  return page.evaluate(() => {
    const button = document.getElementById('uncaptioned');
    return button.hidden || button.getBoundingClientRect().height === 0 ? null : button.textContent;
  });
}

/** The photo (1 on) whose caption has the focus, and whether the caret is at its end. */
function focusedPhoto(page) {
  return page.evaluate(() => {
    const field = document.activeElement;
    const at = [...document.querySelectorAll('#photo-list > li .caption')].indexOf(field);
    if (at < 0) return null;
    const box = field.getBoundingClientRect();
    const view = document.getElementById('workspace').getBoundingClientRect();
    const inView = box.top >= Math.max(view.top, 0) && box.bottom <= Math.min(view.bottom, innerHeight);
    return { photo: at + 1, caretAtEnd: field.selectionStart === field.value.length, inView };
  });
}

test('the count follows the captions, singular and none, and the button goes to the next such caption', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    assert.equal(await hint(page), null, 'nothing without photos');
    // Two rows of tiles in view: the last caption lies below them.
    await loadPhotos(page, ['Wand', '', '  ', 'Decke', 'Dach', 'Keller', 'Garage', 'Hof', 'Flur', 'Bad', '']);
    assert.equal(await hint(page), '3 Fotos ohne Bildunterschrift');
    // Each click goes on from the caption it went to, and starts again at the top.
    for (const photo of [2, 3, 11, 2]) {
      await page.click('#uncaptioned');
      assert.deepEqual(await focusedPhoto(page), { photo, caretAtEnd: true, inView: true });
    }
    // A caption typed: the count follows, the next click goes on from there.
    await page.keyboard.type('Riss');
    assert.equal(await hint(page), '2 Fotos ohne Bildunterschrift');
    await page.locator('#uncaptioned').focus();
    await pressed(page, 'Enter');
    assert.deepEqual(await focusedPhoto(page), { photo: 3, caretAtEnd: true, inView: true });
    await page.keyboard.type('Boden');
    assert.equal(await hint(page), '1 Foto ohne Bildunterschrift');
    await page.locator('#photo-list > li').nth(10).locator('.caption').fill('Tür');
    assert.equal(await hint(page), null, 'nothing when every photo has a caption');
    // Undone, the caption is missing again; a removal and added photos count too.
    await page.locator('#photo-list > li').nth(10).locator('.preview').focus();
    await pressed(page, 'Control+z');
    assert.equal(await hint(page), '1 Foto ohne Bildunterschrift');
    await page.locator('#photo-list > li').nth(10).locator('.remove').click();
    assert.equal(await hint(page), null);
  } finally {
    await app.close();
  }
  assert.deepEqual(app.errors, []);
});

test('the report is made with photos still lacking a caption, as it is without any', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    await loadPhotos(page, ['Wand', '']);
    assert.equal(await hint(page), '1 Foto ohne Bildunterschrift');
    const download = page.waitForEvent('download');
    await taskRun(page, () => page.click('#pdf'));
    assert.match((await download).suggestedFilename(), /\.pdf$/);
    assert.equal(await page.evaluate(() => document.querySelector('dialog[open]')?.id ?? null), null, 'no question asked');
  } finally {
    await app.close();
  }
  assert.deepEqual(app.errors, []);
});

test('in both themes it reads like the panel\'s other texts and leaves "PDF erstellen" and the data in view', async (t) => {
  for (const colorScheme of ['light', 'dark']) {
    for (const [width, height] of [[1180, 745], [1180, 780], [700, 780]]) {
      await t.test(`${colorScheme}, ${width} × ${height}`, async () => {
        const app = await openApp({ colorScheme, viewport: { width, height } });
        try {
          await loadPhotos(app.page, ['', 'Wand']);
          // With a logo the project data are at their tallest.
          await app.page.evaluate(async () => {
            const { state } = await import('./app.js');
            const c = new OffscreenCanvas(320, 80);
            c.getContext('2d').fillRect(0, 0, 320, 80);
            const blob = await c.convertToBlob({ type: 'image/png' });
            state.setLogo({ blob, src: URL.createObjectURL(blob) });
          });
          await app.page.waitForFunction(() => !document.getElementById('logo-row').hidden);
          const got = await app.page.evaluate((width) => {
            const button = document.getElementById('uncaptioned');
            // In one column the output section is further down the page.
            button.scrollIntoView({ block: 'center' });
            const pdf = document.getElementById('pdf').getBoundingClientRect();
            const b = button.getBoundingClientRect();
            const side = document.querySelector('.side');
            const data = document.querySelector('.side > .project-data');
            const output = document.querySelector('.output').getBoundingClientRect();
            const style = getComputedStyle(button);
            const heading = getComputedStyle(document.getElementById('heading-output'));
            const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
            return {
              text: button.textContent,
              above: b.bottom <= pdf.top && b.left >= output.left - 0.5 && b.right <= output.right + 0.5,
              uncovered: button.contains(hit),
              // The panel's heading colour: readable on the panel in either theme.
              colour: style.color === heading.color,
              icon: button.querySelector('svg.icon') !== null,
              sideScrolls: width > 700 && side.scrollHeight > side.clientHeight,
              dataScrolls: width > 700 && data.scrollHeight > data.clientHeight,
            };
          }, width);
          assert.deepEqual(got, { text: '1 Foto ohne Bildunterschrift', above: true, uncovered: true, colour: true, icon: true, sideScrolls: false, dataScrolls: false });
        } finally {
          await app.close();
        }
      });
    }
  }
});
