// Marking editor and the project: only "Übernehmen" changes a photo; every other way of closing
// discards the drawing; the limit of 150 marks; what stays held after closing; a photo that
// cannot be decoded; the window while the editor is open.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPictures, openOn, drag, at, look, clean, assertMark } from './editor-fixtures.mjs';

const OWN = { type: 'ellipse', color: 'red', x1: 0.7, y1: 0.7, x2: 0.9, y2: 0.8 };

let app;
let page;
before(async () => {
  app = await openApp();
  page = app.page;
});
after(async () => app?.close());

/** Pixels of a tile's overlay, as a short digest (count of painted pixels). */
function overlayPainted(index = 0) {
  return page.evaluate(async (index) => {
    const { state } = await import('./app.js');
    const layer = state.photos[index].tile.querySelector('canvas.marks');
    if (layer.hidden || layer.width < 2) return 0;
    const data = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
    let n = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) n++;
    return n;
  }, index);
}

test('"Übernehmen" replaces the photo\'s marks, sets the changed state and redraws the tile', async () => {
  await loadPictures(page, [[800, 600], [640, 480]], [[OWN]]);
  await page.waitForFunction(() => document.querySelector('#photo-list canvas.marks:not([hidden])'));
  const before = await overlayPainted();
  assert.ok(before > 0);
  await clean(page);
  await openOn(page);
  assert.deepEqual((await look(page)).working, [OWN], 'the working list starts as a copy');
  await drag(page, [0.1, 0.1], [0.4, 0.4]);
  // A mark still being drawn is not part of the result.
  await page.mouse.move(...(await at(page, 0.5, 0.5)));
  await page.mouse.down();
  await page.mouse.move(...(await at(page, 0.8, 0.6)), { steps: 2 });
  await page.evaluate(() => document.getElementById('apply').click());
  await page.mouse.up();
  const view = await look(page);
  assert.equal(view.open, false);
  assert.equal(view.dirty, true);
  assert.equal(view.marks.length, 2);
  assert.deepEqual(view.marks[0], OWN);
  assertMark(view.marks[1], ['arrow', 'red', 0.1, 0.1, 0.4, 0.4]);
  assert.ok((await overlayPainted()) > before, 'the overlay shows the new arrow');

  // Applying without a change still counts as a change.
  await clean(page);
  await openOn(page, 1);
  await page.click('#apply');
  assert.equal((await look(page, 1)).dirty, true);

  // All marks undone and applied: no overlay left.
  await openOn(page);
  await page.click('#undo');
  await page.click('#undo');
  await page.click('#apply');
  const emptied = await look(page);
  assert.deepEqual(emptied.marks, []);
  assert.deepEqual(emptied.overlay, { hidden: true, size: [1, 1] });
});

test('every other way of closing leaves the photo, its tile and the changed state as they were', async () => {
  await loadPictures(page, [[800, 600]], [[OWN]]);
  await page.waitForFunction(() => document.querySelector('#photo-list canvas.marks:not([hidden])'));
  const painted = await overlayPainted();
  const ways = [
    ['Abbrechen', () => page.click('#cancel-editor')],
    ['close button', () => page.click('#close-editor')],
    ['Esc', () => page.keyboard.press('Escape')],
  ];
  for (const [way, close] of ways) {
    await clean(page);
    await openOn(page);
    await drag(page, [0.1, 0.1], [0.4, 0.4]);
    await page.click('#undo');
    await page.click('#undo');
    await drag(page, [0.2, 0.6], [0.3, 0.9]);
    await close();
    const view = await look(page);
    assert.equal(view.open, false, way);
    assert.deepEqual(view.marks, [OWN], way);
    assert.equal(view.dirty, false, way);
    assert.equal(await overlayPainted(), painted, way);
    assert.deepEqual(view.canvas, [1, 1], `${way}: the canvas holds no picture`);
    assert.equal(view.base, null, way);
    assert.deepEqual(view.working, [], way);
  }
});

test('pictures and surfaces are released: the decoded bitmap at once, the picture on closing', async () => {
  await loadPictures(page, [[1200, 900]]);
  await page.evaluate(() => {
    const made = (window.madeBitmaps = []);
    const original = window.createImageBitmap.bind(window);
    window.createImageBitmap = async (...args) => {
      const bitmap = await original(...args);
      made.push(bitmap);
      return bitmap;
    };
  });
  await openOn(page);
  const open = await page.evaluate(async () => {
    const { editorState } = await import('./app.js');
    window.heldBase = editorState.base;
    return { made: window.madeBitmaps.length, closed: window.madeBitmaps.every((b) => b.width === 0) };
  });
  assert.ok(open.made >= 1, 'the editor decoded the photo');
  assert.equal(open.closed, true, 'the decoded bitmap is closed once scaled');
  await page.keyboard.press('Escape');
  const base = await page.evaluate(() => [window.heldBase.width, window.heldBase.height]);
  assert.deepEqual(base, [0, 0]);
});

test('at 150 marks nothing new starts until "Rückgängig" makes room', async () => {
  const many = Array.from({ length: 149 }, (_, i) => ({
    type: 'rect', color: i % 2 ? 'red' : 'yellow', x1: 0.1, y1: 0.1, x2: 0.1 + i / 200, y2: 0.9,
  }));
  await loadPictures(page, [[800, 600]], [many]);
  await openOn(page);
  assert.equal((await look(page)).count, '149 Markierungen');
  await drag(page, [0.2, 0.2], [0.5, 0.5]);
  let view = await look(page);
  assert.equal(view.working.length, 150);
  assert.equal(view.count, 'Höchstens 150 Markierungen je Foto.');
  // Neither the pointer nor the keyboard starts a mark now.
  await drag(page, [0.6, 0.2], [0.9, 0.5]);
  await page.focus('#drawing');
  await page.keyboard.press('Enter');
  view = await look(page);
  assert.equal(view.working.length, 150);
  assert.equal(view.drawing, false);
  await page.click('#undo');
  assert.equal((await look(page)).count, '149 Markierungen');
  await drag(page, [0.6, 0.2], [0.9, 0.5]);
  await page.click('#apply');
  view = await look(page);
  assert.equal(view.marks.length, 150);
  assertMark(view.marks[149], ['arrow', 'red', 0.6, 0.2, 0.9, 0.5]);
});

test('a photo that cannot be decoded does not open the editor', async () => {
  await loadPictures(page, [[800, 600]], [[OWN]]);
  await clean(page);
  await page.evaluate(async () => {
    const { state } = await import('./app.js');
    // Keeps its PNG signature, loses the rest.
    const head = new Uint8Array(await state.photos[0].blob.slice(0, 40).arrayBuffer());
    state.photos[0].blob = new Blob([head], { type: 'image/png' });
  });
  await page.locator('#photo-list > li button.mark').click();
  await page.waitForFunction(() => !document.getElementById('busy').open);
  const view = await look(page);
  assert.equal(view.open, false);
  assert.deepEqual(view.marks, [OWN]);
  assert.equal(view.dirty, false);
  assert.equal(view.base, null);
  assert.equal(
    await page.locator('#notification').innerText().then((t) => t.includes('Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.')),
    true,
  );
});

test('while the editor is open no task starts and closing the window asks', async () => {
  await loadPictures(page, [[800, 600]]);
  await clean(page);
  await openOn(page);
  await page.evaluate(async () => {
    const app = await import('./app.js');
    const w = /** @type {any} */ (window);
    w.outcome = { ran: false, prevented: false, decided: false };
    w.outcome.started = await app.run('Fotos hinzufügen …', () => {
      w.outcome.ran = true;
    });
    w.asked = app.closeRequested({ preventDefault: () => (w.outcome.prevented = true) });
    w.asked.then(() => (w.outcome.decided = true), () => (w.outcome.decided = true));
  });
  // Until the question is up, or the guard has decided without one.
  await page.waitForFunction(() => document.getElementById('confirm').open || (/** @type {any} */ (window)).outcome.decided);
  const outcome = await page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    const question = document.getElementById('confirm').open && document.getElementById('heading-confirm').textContent;
    document.getElementById('confirm-cancel').click();
    await w.asked;
    const { started, ran, prevented } = w.outcome;
    return { started, ran, question, prevented, editor: document.getElementById('editor').open };
  });
  assert.deepEqual(outcome, { started: false, ran: false, question: 'MerkaloBilder schließen?', prevented: true, editor: true });
  await page.click('#cancel-editor');
  assert.deepEqual(app.errors, []);
});
