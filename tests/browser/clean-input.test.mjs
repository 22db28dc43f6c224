// Pasted and typed text in captions and project data: what the project file refuses never gets
// into a field, so "Speichern" works afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openFlows, makeSet, addPhotos, notice, command, hostLog } from './flows-page.mjs';

let set;
before(() => (set = makeSet()));
after(() => set?.remove());

const KEY = 'SplwbzgHcutrf:i5:pnzo';

/** Pastes `text` through the real clipboard into the focused field at its caret. */
async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+V');
}

/** Value and caret of a field. */
const field = (page, selector) => page.$eval(selector, (f) => ({ value: f.value, caret: f.selectionEnd }));

test('pasted line breaks and control characters are cleaned in captions and fields; "Speichern" works', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(page.url()).origin });
    await addPhotos(page, set, []);
    const caption = (n) => `#photo-list li:nth-child(${n}) textarea.caption`;
    const captions = () => page.evaluate(() => (/** @type {any} */ (window)).app.state.photos.map((p) => p.caption));

    // A manual line break from a word processor (U+000B), a line separator, a bell, a form feed.
    await page.focus(caption(1));
    await paste(page, 'Riss\u000bWand\u2028oben\u0007!\u000c');
    assert.deepEqual(await field(page, caption(1)), { value: 'Riss\nWand\noben!\n', caret: 16 });

    // In the middle of a text the caret stays behind the pasted part.
    await page.fill(caption(2), 'AB');
    await page.focus(caption(2));
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await paste(page, 'x\u0007\u0085y');
    assert.deepEqual(await field(page, caption(2)), { value: 'Ax\nyB', caret: 4 });
    await page.keyboard.insertText('\u000b');
    assert.deepEqual(await field(page, caption(2)), { value: 'Ax\ny\nB', caret: 5 });

    // The length limit holds for a long paste with breaks in it.
    await page.focus(caption(3));
    await paste(page, `${'x'.repeat(10)}\u000b${'y'.repeat(189)}\u2029`);
    const long = await field(page, caption(3));
    assert.ok(long.value.length <= 180 && long.value.startsWith(`${'x'.repeat(10)}\ny`), `${long.value.length}`);
    assert.ok(!/[\u000b\u2029]/.test(long.value));
    assert.deepEqual(await captions(), ['Riss\nWand\noben!\n', 'Ax\ny\nB', long.value]);

    // Single-line fields: a break becomes a space, as a pasted LF does there; others go.
    await page.focus('#project');
    await paste(page, 'Haus\u000bNord\u0007\r\nWest');
    await page.focus('#location');
    await page.keyboard.insertText('Köln\u2028Mitte\u001f');
    await page.focus('#author');
    await paste(page, 'Anna\u0085Berg\tJr.');
    const fields = await page.evaluate(() => (/** @type {any} */ (window)).app.header());
    assert.deepEqual({ ...fields, date: '' }, { project: 'Haus Nord West', location: 'Köln Mitte', date: '', author: 'Anna Berg\tJr.' });
    const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), KEY));
    assert.deepEqual([stored.project, stored.location, stored.author], ['Haus Nord West', 'Köln Mitte', 'Anna Berg\tJr.']);

    // And the work can be kept.
    await hostLog(page);
    await command(page, 'save');
    assert.equal(await notice(page), 'Datei gespeichert.');
    assert.equal(await page.evaluate(() => (/** @type {any} */ (window)).app.state.dirty), false);
    const { calls, bytes } = await hostLog(page);
    assert.deepEqual(calls, ['save_begin', 'save_chunk', 'save_finish']);
    const manifest = JSON.parse(bytes.subarray(20, 20 + bytes.readUInt32LE(16)).toString('utf8'));
    assert.deepEqual(manifest.photos.map((p) => p.caption), await captions());
    assert.equal(manifest.project, 'Haus Nord West');
  } finally {
    await app.close();
  }
});

test('a caption set around the field that the file refuses names its photo at "Speichern"', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, ['', '', 'Riss\u0007']);
    await hostLog(page);
    await command(page, 'save');
    assert.equal(await notice(page), 'Foto 3: Die Bildunterschrift ist zu lang oder enthält ein Steuerzeichen.');
    assert.deepEqual((await hostLog(page)).calls, []);
  } finally {
    await app.close();
  }
});
