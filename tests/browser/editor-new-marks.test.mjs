// The marks "Nummer", "Text", "Freihand" and "Schwärzen": drawn with a real pointer and with the
// keyboard, numbered by their place, undone, applied and limited like every mark.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPictures, openOn, drag, at, look } from './editor-fixtures.mjs';

let app;
let page;
before(async () => {
  app = await openApp();
  page = app.page;
  await loadPictures(page, [[800, 600], [600, 800]]);
});
after(async () => app?.close());

async function choose(value, color = 'red') {
  await page.evaluate(([value, color]) => {
    document.querySelector(`#editor input[name="shape"][value="${value}"]`).click();
    document.querySelector(`#editor input[name="color"][value="${color}"]`).click();
  }, [value, color]);
}

/** The colour of the canvas pixel at a fraction point. */
const pixel = (x, y) => page.evaluate(([x, y]) => {
  const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
  return [...c.getContext('2d').getImageData(Math.round(x * c.width), Math.round(y * c.height), 1, 1).data.slice(0, 3)];
}, [x, y]);

/** How many canvas pixels within `half` (a fraction of the width) of a fraction point are white. */
const whiteAround = (x, y, half) => page.evaluate(([x, y, half]) => {
  const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
  const d = Math.max(1, Math.round(half * c.width));
  const { data } = c.getContext('2d').getImageData(Math.round(x * c.width) - d, Math.round(y * c.height) - d, 2 * d + 1, 2 * d + 1);
  let n = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 200) n++;
  return n;
}, [x, y, half]);

const near = (a, b, eps = 0.006) => Math.abs(a - b) <= eps;

test('each new kind drawn with the pointer, numbers counted by place after undo, applied to the photo', async () => {
  await openOn(page, 0);
  await choose('number');
  await drag(page, [0.2, 0.2], [0.2, 0.2], { steps: 1 });
  await drag(page, [0.4, 0.2], [0.6, 0.5]);
  await drag(page, [0.7, 0.2], [0.7, 0.2], { steps: 1 });
  let { working } = await look(page);
  assert.deepEqual(working.map((m) => m.type), ['number', 'number', 'number']);
  assert.deepEqual(Object.keys(working[1]), ['type', 'color', 'x1', 'y1', 'x2', 'y2']);
  assert.ok(near(working[1].x2, 0.6) && near(working[1].y2, 0.5), 'the leader ends where the drag ended');
  // The white figure sits in the circle's middle, where the mark was placed.
  const white = await whiteAround(working[0].x1, working[0].y1, 0.008);
  assert.ok(white >= 6, `figure white, ${white} white pixels in the circle's middle`);

  // Taking the second back leaves 1, 2: the third becomes number 2, drawn as the second was.
  await page.click('#undo');
  await page.click('#undo');
  await drag(page, [0.7, 0.2], [0.7, 0.2], { steps: 1 });
  const numbers = await page.evaluate(async () => {
    const { editorState } = await import('./app.js');
    return editorState.marks.filter((m) => m.type === 'number').length;
  });
  assert.equal(numbers, 2);

  await choose('label', 'yellow');
  await drag(page, [0.3, 0.7], [0.1, 0.9]);
  await page.waitForFunction(() => document.activeElement === document.getElementById('label-text'));
  await page.keyboard.type('Riss über Tür – 12 € Maß');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement === document.getElementById('drawing'));

  await choose('freehand');
  const path = [[0.5, 0.6], [0.55, 0.7], [0.62, 0.66], [0.7, 0.8], [0.8, 0.75]];
  await page.mouse.move(...(await at(page, ...path[0])));
  await page.mouse.down();
  for (const p of path.slice(1)) await page.mouse.move(...(await at(page, ...p)), { steps: 8 });
  await page.mouse.up();

  await choose('redact');
  await drag(page, [0.05, 0.05], [0.3, 0.3]);

  ({ working } = await look(page));
  assert.deepEqual(working.map((m) => m.type), ['number', 'number', 'label', 'freehand', 'redact']);
  const [, , label, line, redact] = working;
  assert.equal(label.text, 'Riss über Tür – 12 € Maß');
  assert.equal(label.color, 'yellow');
  assert.deepEqual(Object.keys(label), ['type', 'color', 'x1', 'y1', 'x2', 'y2', 'text']);
  assert.deepEqual(Object.keys(line), ['type', 'color', 'points']);
  assert.ok(line.points.length >= 20 && line.points.length <= 1000 && line.points.length % 2 === 0);
  assert.ok(near(line.points[0], 0.5) && near(line.points.at(-1), 0.75));
  assert.deepEqual(Object.keys(redact), ['type', 'x1', 'y1', 'x2', 'y2']);
  // Black covers the first number under it.
  assert.deepEqual(await pixel(0.2, 0.2), [0, 0, 0]);
  assert.equal((await look(page)).count, '5 Markierungen');

  await page.click('#apply');
  const after = await look(page);
  assert.deepEqual(after.marks, working);
  assert.equal(after.overlay.hidden, false);
});

test('each new kind drawn with the keyboard; Esc drops a label waiting for its text', async () => {
  await openOn(page, 1);
  await page.focus('#drawing');
  const keys = async (...list) => { for (const k of list) await page.keyboard.press(k); };

  await choose('number');
  await page.focus('#drawing');
  await keys('Enter', 'Enter');
  await choose('redact');
  await page.focus('#drawing');
  await keys('Enter', 'Shift+ArrowRight', 'Shift+ArrowDown', 'Enter');
  await choose('label');
  await page.focus('#drawing');
  await keys('Enter', 'Enter');
  await page.waitForFunction(() => document.activeElement === document.getElementById('label-text'));
  await page.keyboard.type('weg');
  await keys('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('editor').open), true, 'Esc kept the editor open');
  await page.focus('#drawing');
  await keys('Enter', 'ArrowLeft', 'Enter');
  await page.keyboard.type('Äußere Öse');
  await keys('Enter');
  await choose('freehand');
  await page.focus('#drawing');
  await keys('Enter', 'Shift+ArrowUp', 'Enter', 'Shift+ArrowLeft', 'Enter', 'Enter');

  const { working } = await look(page, 1);
  assert.deepEqual(working.map((m) => m.type), ['number', 'redact', 'label', 'freehand']);
  assert.ok(near(working[0].x1, 0.5) && near(working[0].y1, 0.5), 'the number at the cursor');
  assert.ok(near(working[1].x1, 0.5) && near(working[1].x2, 0.55) && near(working[1].y2, 0.55));
  assert.equal(working[2].text, 'Äußere Öse');
  assert.ok(near(working[2].x1, 0.55) && near(working[2].x2, 0.54));
  assert.deepEqual(working[3].points.map((v) => Math.round(v * 100)), [54, 55, 54, 50, 49, 50]);

  // "Rückgängig" takes the marks back one by one, the freehand line first.
  await page.click('#undo');
  assert.deepEqual((await look(page, 1)).working.map((m) => m.type), ['number', 'redact', 'label']);
  await page.click('#cancel-editor');
});

test('150 marks of mixed kinds are the limit', async () => {
  const mixed = Array.from({ length: 149 }, (_, i) => [
    { type: 'number', color: 'red', x1: 0.5, y1: 0.5, x2: 0.5, y2: 0.5 },
    { type: 'label', color: 'yellow', x1: 0.2, y1: 0.2, x2: 0.2, y2: 0.2, text: `Nr. ${i}` },
    { type: 'freehand', color: 'red', points: [0.1, 0.1, 0.2, 0.3, 0.4, 0.2] },
    { type: 'redact', x1: 0.9, y1: 0.9, x2: 0.95, y2: 0.95 },
    { type: 'arrow', color: 'red', x1: 0.1, y1: 0.9, x2: 0.3, y2: 0.7 },
  ][i % 5]);
  await loadPictures(page, [[800, 600]], [mixed]);
  await openOn(page, 0);
  await choose('freehand');
  await drag(page, [0.3, 0.3], [0.6, 0.6]);
  assert.equal((await look(page)).count, 'Höchstens 150 Markierungen je Foto.');
  await choose('number');
  await drag(page, [0.7, 0.3], [0.7, 0.3], { steps: 1 });
  await page.focus('#drawing');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  const { working } = await look(page);
  assert.equal(working.length, 150);
  assert.equal(working.at(-1).type, 'freehand');
  await page.click('#cancel-editor');
});

test('turning: four quarter turns either way give back the pixels and marks; applied, undone, cancelled', async () => {
  const marks = [
    { type: 'arrow', color: 'red', x1: 0.1, y1: 0.3, x2: 0.7, y2: 0.123456789 },
    { type: 'freehand', color: 'yellow', points: [0.3, 0.1, 0.2, 0.9, 0.33, 0.77] },
    { type: 'redact', x1: 0.6, y1: 0.6, x2: 0.9, y2: 0.8 },
  ];
  await loadPictures(page, [[800, 600]], [marks]);
  await openOn(page, 0);
  const picture = () => page.evaluate(async () => {
    const { editorState } = await import('./app.js');
    const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
    const base = editorState.base;
    const data = base.getContext('2d').getImageData(0, 0, base.width, base.height).data;
    let sum = 0;
    for (let i = 0; i < data.length; i += 1) sum = (sum * 31 + data[i] * (i % 97 + 1)) >>> 0;
    return { size: [c.width, c.height], sum, marks: editorState.marks, turn: editorState.turn };
  });
  const start = await picture();
  for (const id of ['#turn-right', '#turn-left']) {
    await page.click(id);
    const once = await picture();
    assert.deepEqual(once.size, [start.size[1], start.size[0]], `${id}: turned sideways`);
    assert.notEqual(once.sum, start.sum);
    for (let i = 0; i < 3; i++) await page.click(id);
    assert.deepEqual(await picture(), start, `${id} four times`);
  }
  // A mark keeps its place on the picture: the arrow's start, turned right, lies at (1 − y, x).
  await page.click('#turn-right');
  const turned = await picture();
  assert.equal(turned.turn, 1);
  assert.deepEqual([turned.marks[0].x1, turned.marks[0].y1], [1 - 0.3, 0.1]);

  await page.click('#apply');
  await page.waitForFunction(() => !document.getElementById('editor').open);
  const applied = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const item = state.photos[0];
    // The kept thumbnail; the tile may show a copy at its own size.
    const kept = await createImageBitmap(item.thumb);
    const thumb = [kept.width, kept.height];
    kept.close();
    return { turn: item.turn, marks: item.marks, thumb };
  });
  assert.deepEqual(applied, { turn: 1, marks: turned.marks, thumb: [570, 760] });

  // Undone as one step; "Abbrechen" keeps a turn from reaching the photo.
  const undone = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    state.undo();
    return { turn: state.photos[0].turn, marks: state.photos[0].marks };
  });
  assert.deepEqual(undone, { turn: 0, marks });
  await openOn(page, 0);
  await page.click('#turn-left');
  await page.click('#cancel-editor');
  assert.equal(await page.evaluate(async () => (await import('./app.js')).state.photos[0].turn), 0);
});

test('the help under the picture follows the chosen tool; "Schwärzen" says where it takes effect', async () => {
  const SEED = 'Ziehen Sie im Bild. Mit der Tastatur: Pfeiltasten zum Bewegen, Eingabe für Start und Ende, Esc zum Abbrechen.';
  const NOTE = 'Geschwärzt wird im Bericht. Die Projektdatei behält das Originalfoto.';
  await openOn(page, 0);
  const shown = () => page.evaluate(() => {
    const help = document.getElementById('drawing-help');
    const note = document.getElementById('redact-note');
    const canvas = document.getElementById('drawing');
    const box = (el) => el.getBoundingClientRect();
    const noteBox = box(note);
    return {
      help: help.textContent,
      note: noteBox.height > 0 ? note.textContent : null,
      // Under the tool row, above the picture.
      placed: noteBox.height === 0 || (noteBox.top >= box(document.querySelector('.editor-tools')).bottom &&
        noteBox.bottom <= box(document.getElementById('drawing-area')).top),
      described: canvas.getAttribute('aria-describedby').split(' ').map((id) => document.getElementById(id).textContent).join(' '),
    };
  });
  /** [shape, help is the seed's own text, note shown, a word the help must hold] */
  const cases = [
    ['freehand', false, false, 'jeden Punkt'],
    ['arrow', true, false, null],
    ['number', false, false, 'Nummer'],
    ['ellipse', true, false, null],
    ['label', false, false, 'Text'],
    ['rect', true, false, null],
    ['redact', false, true, 'Ziehen'],
    ['arrow', true, false, null],
  ];
  for (const [shape, seed, note, word] of cases) {
    await choose(shape);
    const view = await shown();
    if (seed) assert.equal(view.help, SEED, shape);
    else assert.ok(view.help.includes(word) && view.help.endsWith('Esc zum Abbrechen.'), `${shape}: ${view.help}`);
    if (shape !== 'redact') assert.ok(!view.help.includes('Freihand') && (shape === 'freehand' || !view.help.includes('jeden Punkt')), shape);
    assert.equal(view.note, note ? NOTE : null, shape);
    assert.equal(view.placed, true, shape);
    assert.equal(view.described, note ? `${NOTE} ${view.help}` : view.help, shape);
    if (process.env.MERKALO_SHOTS && (shape === 'redact' || shape === 'freehand')) {
      await page.locator('#editor').screenshot({ path: `${process.env.MERKALO_SHOTS}/editor-${shape}.png` });
    }
  }
  await page.click('#cancel-editor');
});
