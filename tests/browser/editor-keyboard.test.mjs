// Marking editor without a pointer: the cursor keys, Enter and Space, the cross-hair, Esc and
// the undo and redo shortcuts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPictures, openOn, drag, look, clean, assertMark } from './editor-fixtures.mjs';

let app;
let page;
before(async () => {
  app = await openApp();
  page = app.page;
  await loadPictures(page, [[800, 600]], [[
    { type: 'rect', color: 'yellow', x1: 0.1, y1: 0.1, x2: 0.2, y2: 0.2 },
  ]]);
});
after(async () => app?.close());

/** Opens the editor as a keyboard user: focus on "Markieren", then Enter. */
async function openByKeyboard() {
  await page.locator('#photo-list > li button.mark').first().focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('editor').open && !document.getElementById('busy').open);
  await page.waitForFunction(() => document.activeElement === document.getElementById('drawing'));
}

async function chooseShape(value) {
  await page.evaluate((value) => document.querySelector(`#editor input[value="${value}"]`).click(), value);
  await page.focus('#drawing');
}

/** Whether the canvas shows the white cross-hair at the cursor (the picture there is dark). */
function crossHairShown() {
  return page.evaluate(async () => {
    const { editorState } = await import('./app.js');
    const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
    const x = Math.round(editorState.cursor.x * c.width);
    const y = Math.round(editorState.cursor.y * c.height);
    const [r, g, b] = c.getContext('2d').getImageData(x, y, 1, 1).data;
    return r > 240 && g > 240 && b > 240;
  });
}

test('Enter, three times Shift+Right, Enter makes an arrow from the centre', async () => {
  await openByKeyboard();
  await chooseShape('arrow');
  assert.equal(await crossHairShown(), true, 'keyboard focus shows the cross-hair');
  await page.keyboard.press('Enter');
  for (let i = 0; i < 3; i++) await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Enter');
  const view = await look(page);
  assert.equal(view.working.length, 2);
  assertMark(view.working[1], ['arrow', 'red', 0.5, 0.5, 0.65, 0.5], 1e-9);
  assert.equal(view.count, '2 Markierungen');
  await page.click('#cancel-editor');
});

test('the cursor moves by 0.01, 0.05 with Shift, and stops at the edges; Space works like Enter', async () => {
  await openByKeyboard();
  await chooseShape('rect');
  await page.keyboard.press(' ');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowLeft');
  for (let i = 0; i < 12; i++) await page.keyboard.press('Shift+ArrowUp');
  await page.keyboard.press(' ');
  const view = await look(page);
  assertMark(view.working.at(-1), ['rect', 'red', 0.5, 0.5, 0.49, 0], 1e-9);
  // The page did not scroll under the keys.
  assert.equal(await page.evaluate(() => document.getElementById('drawing-area').scrollTop), 0);
  await page.click('#cancel-editor');
});

test('holding Enter down does not start and finish marks in turn', async () => {
  await openByKeyboard();
  await chooseShape('arrow');
  await page.keyboard.down('Enter');
  for (let i = 0; i < 5; i++) await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  let view = await look(page);
  assert.equal(view.drawing, true, 'the first press started a mark');
  assert.equal(view.working.length, 1, 'repeats finished nothing');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  view = await look(page);
  assert.equal(view.working.length, 2);
  assert.equal(view.drawing, false);
  await page.click('#cancel-editor');
});

test('Esc first drops the mark being drawn, then closes without applying', async () => {
  await clean(page);
  await openByKeyboard();
  await chooseShape('ellipse');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Escape');
  let view = await look(page);
  assert.equal(view.open, true);
  assert.equal(view.drawing, false);
  assert.equal(view.working.length, 1, 'only the photo\'s own mark');
  // A finished mark, then Esc: gone with the dialog.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal((await look(page)).working.length, 2);
  await page.keyboard.press('Escape');
  view = await look(page);
  assert.equal(view.open, false);
  assert.equal(view.marks.length, 1);
  assert.equal(view.dirty, false);
});

test('Ctrl+Z presses "Rückgängig"; with nothing to undo it does nothing at all', async () => {
  await openByKeyboard();
  await chooseShape('arrow');
  const mark = async () => {
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('Enter');
  };
  await mark();
  await mark();
  assert.equal((await look(page)).working.length, 3);
  // A mark being drawn goes with the last finished one.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Control+KeyZ');
  let view = await look(page);
  assert.equal(view.working.length, 2);
  assert.equal(view.drawing, false);
  await page.keyboard.press('Control+z');
  await page.click('#undo');
  view = await look(page);
  assert.equal(view.working.length, 0);
  assert.equal(view.undoDisabled, true);
  assert.equal(view.count, '0 Markierungen');
  // Empty list: the shortcut leaves even a keyboard mark in progress alone.
  await page.focus('#drawing');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Control+z');
  view = await look(page);
  assert.equal(view.drawing, true);
  assert.equal(view.open, true);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  assert.equal((await look(page)).marks.length, 1, 'undo in the editor never reached the photo');
});

test('Ctrl+Shift+Z and Ctrl+Y do again what "Rückgängig" took back; a new mark or a turn forgets it', async () => {
  await clean(page);
  await openByKeyboard();
  await chooseShape('arrow');
  const mark = async (dx) => {
    await page.keyboard.press('Enter');
    for (let i = 0; i < dx; i++) await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Enter');
  };
  await mark(1);
  await mark(2);
  const drawn = (await look(page)).working;
  assert.equal(drawn.length, 3);
  const lengths = async () => (await look(page)).working.length;

  // Each way back, then each way forward, step by step, in order.
  await page.keyboard.press('Control+KeyZ');
  await page.click('#undo');
  assert.equal(await lengths(), 1);
  await page.focus('#drawing');
  await page.keyboard.press('Control+Shift+KeyZ');
  assert.deepEqual((await look(page)).working, drawn.slice(0, 2));
  // A mark being drawn is dropped, as "Rückgängig" drops it.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Control+KeyY');
  let view = await look(page);
  assert.deepEqual(view.working, drawn);
  assert.equal(view.drawing, false);
  assert.equal(view.count, '3 Markierungen');
  // Nothing left to do again: the keys do nothing at all, even to a mark being drawn.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Control+KeyY');
  await page.keyboard.press('Control+Shift+KeyZ');
  view = await look(page);
  assert.deepEqual(view.working, drawn);
  assert.equal(view.drawing, true);
  await page.keyboard.press('Escape');

  // A new mark after a step back: the step back cannot be done again.
  await page.keyboard.press('Control+KeyZ');
  await mark(3);
  const fresh = (await look(page)).working;
  await page.keyboard.press('Control+KeyY');
  assert.deepEqual((await look(page)).working, fresh);
  // Nor after a turn.
  await page.keyboard.press('Control+KeyZ');
  await page.click('#turn-right');
  await page.click('#turn-left');
  await page.focus('#drawing');
  await page.keyboard.press('Control+Shift+KeyZ');
  assert.equal(await lengths(), 2);

  // Applied, the marks are one step of the project, which its own keys take back and do again.
  await page.click('#apply');
  await page.locator('#photo-list > li .preview').first().focus();
  await page.keyboard.press('Control+KeyZ');
  assert.equal((await look(page)).marks.length, 1);
  await page.keyboard.press('Control+Shift+KeyZ');
  assert.equal((await look(page)).marks.length, 2);
  await page.keyboard.press('Control+KeyZ');
  await page.keyboard.press('Control+KeyY');
  assert.equal((await look(page)).marks.length, 2);
  await page.evaluate(async () => {
    const app = await import('./app.js');
    app.state.setMarks(app.state.photos[0], app.state.photos[0].marks.slice(0, 1));
  });
});

test('the cross-hair shows for keyboard focus only; keys are ignored while a pointer draws', async () => {
  await openByKeyboard();
  assert.equal(await crossHairShown(), true);
  // A click (no movement, so no mark) hides it.
  await drag(page, [0.5, 0.5], [0.5, 0.5]);
  assert.equal(await crossHairShown(), false);
  // Focus leaving and coming back by keyboard shows it again.
  await page.keyboard.press('Shift+Tab');
  assert.equal(await crossHairShown(), false);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'drawing');
  assert.equal(await crossHairShown(), true);

  await chooseShape('arrow');
  const box = await page.locator('#drawing').boundingBox();
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height * 0.3, { steps: 3 });
  const before = await page.evaluate(async () => ({ ...(await import('./app.js')).editorState.cursor }));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  const during = await page.evaluate(async () => ({ ...(await import('./app.js')).editorState.cursor }));
  assert.deepEqual(during, before);
  assert.equal((await look(page)).drawing, true);
  await page.mouse.up();
  const view = await look(page);
  assert.equal(view.working.length, 2);
  assertMark(view.working[1], ['arrow', 'red', 0.2, 0.2, 0.4, 0.3]);
  await page.click('#cancel-editor');
  assert.deepEqual(app.errors, []);
});
