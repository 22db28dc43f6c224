// Marking editor, drawing with pointers: the canvas size, marks from real mouse, touch and pen
// input stored as fractions of the picture, and the marks that are too small to keep.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPictures, openOn, drag, at, look, assertMark } from './editor-fixtures.mjs';

let app;
let page;
before(async () => {
  app = await openApp();
  page = app.page;
});
after(async () => app?.close());

/** Picks a shape or colour as the user would, by clicking its label. */
async function choose(value) {
  await page.locator(`#editor label:has(input[value="${value}"])`).click();
}

async function cancel() {
  await page.click('#cancel-editor');
  assert.equal((await look(page)).open, false);
}

test('the picture is 1920 pixels on its longer side, small photos enlarged', async () => {
  const cases = [
    [[800, 600], [1920, 1440]],
    [[6000, 4000], [1920, 1280]],
    [[3000, 4000], [1440, 1920]],
  ];
  await loadPictures(page, cases.map(([size]) => size));
  for (const [i, [, canvas]] of cases.entries()) {
    await openOn(page, i);
    const view = await look(page);
    assert.deepEqual(view.canvas, canvas);
    assert.deepEqual(view.base, canvas);
    assert.equal(view.title, `Foto ${i + 1} markieren`);
    assert.equal(view.count, '0 Markierungen');
    assert.equal(view.undoDisabled, true);
    // Shown whole, scaled down inside the drawing area with its proportions kept.
    const fit = await page.evaluate(() => {
      const c = document.getElementById('drawing').getBoundingClientRect();
      const a = document.getElementById('drawing-area').getBoundingClientRect();
      return { c: [c.left, c.top, c.right, c.bottom, c.width / c.height], a: [a.left, a.top, a.right, a.bottom] };
    });
    assert.ok(fit.c[0] >= fit.a[0] && fit.c[1] >= fit.a[1] && fit.c[2] <= fit.a[2] && fit.c[3] <= fit.a[3]);
    assert.ok(Math.abs(fit.c[4] - canvas[0] / canvas[1]) < 0.01, 'proportions kept');
    await cancel();
  }
});

test('each kind drawn with a mouse drag is stored in fractions of the picture', async () => {
  await loadPictures(page, [[800, 600]]);
  await openOn(page);
  await choose('arrow');
  await choose('red');
  await drag(page, [0.1, 0.2], [0.4, 0.3]);
  await choose('ellipse');
  await drag(page, [0.8, 0.9], [0.5, 0.5]);
  await choose('rect');
  await choose('yellow');
  await drag(page, [0.6, 0.1], [0.9, 0.4]);
  // Out of the canvas the mark ends at its edge.
  await choose('arrow');
  await drag(page, [0.3, 0.7], [1.4, -0.3]);
  const view = await look(page);
  assert.equal(view.count, '4 Markierungen');
  assert.equal(view.undoDisabled, false);
  assert.equal(view.marks.length, 0, 'the photo is untouched until applied');
  await page.click('#apply');
  const done = await look(page);
  assert.equal(done.marks.length, 4);
  assertMark(done.marks[0], ['arrow', 'red', 0.1, 0.2, 0.4, 0.3]);
  assertMark(done.marks[1], ['ellipse', 'red', 0.8, 0.9, 0.5, 0.5]);
  assertMark(done.marks[2], ['rect', 'yellow', 0.6, 0.1, 0.9, 0.4]);
  assertMark(done.marks[3], ['arrow', 'yellow', 0.3, 0.7, 1, 0], 0.004);
  assert.equal(done.marks[3].x2, 1);
  assert.equal(done.marks[3].y2, 0);
});

test('marks too small to see are dropped without a message', async () => {
  await loadPictures(page, [[800, 600]]);
  await openOn(page);
  const cases = [
    ['arrow', [0.5, 0.5], [0.5, 0.5], 0, 'a click without movement'],
    ['rect', [0.2, 0.5], [0.7, 0.5], 0, 'a flat rectangle'],
    ['ellipse', [0.2, 0.4], [0.7, 0.4], 0, 'a flat ellipse'],
    ['rect', [0.3, 0.2], [0.3, 0.8], 0, 'a rectangle without width'],
    ['arrow', [0.2, 0.5], [0.7, 0.5], 1, 'an arrow of the same length'],
  ];
  for (const [shape, from, to, added, what] of cases) {
    await choose(shape);
    const before = (await look(page)).working.length;
    await drag(page, from, to);
    const view = await look(page);
    assert.equal(view.working.length - before, added, what);
    assert.equal(view.drawing, false);
  }
  assert.equal(await page.locator('#notification').isVisible(), false);
  await cancel();
});

/** The colour of the canvas pixel at a fraction point. */
function pixel(x, y) {
  return page.evaluate(({ x, y }) => {
    const c = /** @type {HTMLCanvasElement} */ (document.getElementById('drawing'));
    return [...c.getContext('2d').getImageData(Math.round(x * c.width), Math.round(y * c.height), 1, 1).data];
  }, { x, y });
}

test('a new shape or colour applies at once to the mark being drawn', async () => {
  await loadPictures(page, [[800, 600]]);
  await openOn(page);
  await choose('rect');
  await choose('red');
  await page.mouse.move(...(await at(page, 0.6, 0.6)));
  await page.mouse.down();
  await page.mouse.move(...(await at(page, 0.9, 0.9)), { steps: 4 });
  const red = await pixel(0.6, 0.75);
  assert.ok(red[0] > 200 && red[1] < 80, `red edge ${red}`);
  // The mouse stays down; the keyboard switches colour and shape.
  await page.evaluate(() => {
    document.querySelector('#editor input[value="yellow"]').click();
    document.querySelector('#editor input[value="ellipse"]').click();
  });
  const rectEdge = await pixel(0.6, 0.61);
  const ellipseEdge = await pixel(0.6, 0.75);
  assert.ok(ellipseEdge[0] > 200 && ellipseEdge[1] > 180, `yellow ellipse edge ${ellipseEdge}`);
  assert.ok(rectEdge[0] < 100, `the rectangle's corner is gone: ${rectEdge}`);
  await page.mouse.up();
  const [mark] = (await look(page)).working;
  assertMark(mark, ['ellipse', 'yellow', 0.6, 0.6, 0.9, 0.9]);
  await cancel();
});

test('touch and pen draw; a second finger while the first draws is ignored', async () => {
  await loadPictures(page, [[800, 600]]);
  await openOn(page);
  await choose('arrow');
  await choose('red');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const [ax, ay] = await at(page, 0.2, 0.2);
  const [bx, by] = await at(page, 0.5, 0.6);
  const [cx, cy] = await at(page, 0.8, 0.3);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  await touch('touchStart', [{ x: ax, y: ay, id: 1 }]);
  await touch('touchMove', [{ x: ax + 30, y: ay + 30, id: 1 }]);
  await touch('touchStart', [{ x: ax + 30, y: ay + 30, id: 1 }, { x: cx, y: cy, id: 2 }]);
  await touch('touchMove', [{ x: bx, y: by, id: 1 }, { x: cx + 40, y: cy + 40, id: 2 }]);
  await touch('touchEnd', [{ x: cx + 40, y: cy + 40, id: 2 }]);
  await touch('touchEnd', []);
  let view = await look(page);
  assert.equal(view.working.length, 1);
  assertMark(view.working[0], ['arrow', 'red', 0.2, 0.2, 0.5, 0.6]);

  const pen = (type, x, y, buttons) =>
    cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons, clickCount: 1, pointerType: 'pen' });
  await pen('mousePressed', cx, cy, 1);
  await pen('mouseMoved', bx, by, 1);
  await pen('mouseReleased', bx, by, 0);
  view = await look(page);
  assert.equal(view.working.length, 2);
  assertMark(view.working[1], ['arrow', 'red', 0.8, 0.3, 0.5, 0.6]);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await cdp.detach();
  await cancel();
});

test('only the main mouse button draws', async () => {
  await loadPictures(page, [[800, 600]]);
  await openOn(page);
  await page.mouse.move(...(await at(page, 0.2, 0.2)));
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(...(await at(page, 0.6, 0.6)), { steps: 3 });
  await page.mouse.up({ button: 'right' });
  const view = await look(page);
  assert.equal(view.working.length, 0);
  assert.equal(view.drawing, false);
  await cancel();
  assert.deepEqual(app.errors, []);
});
