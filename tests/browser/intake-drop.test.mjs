// Files and tiles dropped onto the window, in headless Chromium: real drop events carrying a
// DataTransfer with File objects, as the platform delivers them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { openIntake, idle, snapshot } from '../fixtures/intake-page.mjs';

const NO_FILE = 'Keine Bilddatei übergeben. Bitte verwenden Sie „Fotos hinzufügen“.';
let tmp;
let files;

before(() => {
  tmp = tempDir();
  files = ['a', 'b', 'c'].map((n, i) => {
    const m = makeImage(tmp.dir, { name: `${n}.png`, format: 'png', w: 40 + i, h: 30 });
    return { name: m.name, b64: readFileSync(m.file).toString('base64') };
  });
});
after(() => tmp?.remove());

/**
 * Fires drag events at the element matching `selector` (the window's content when none):
 * `kinds` in order, each with a DataTransfer holding `files` and/or `data`. Returns, per event,
 * whether its default action was prevented.
 */
async function drag(page, kinds, { selector = 'main', files: list = [], data = {}, stop = false, related } = {}) {
  return page.evaluate(({ kinds, selector, list, data, stop, related }) => {
    const target = document.querySelector(selector);
    if (stop) target.addEventListener('drop', (e) => e.stopPropagation(), { once: true });
    const transfer = new DataTransfer();
    for (const f of list) transfer.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
    for (const [type, value] of Object.entries(data)) transfer.setData(type, value);
    return kinds.map((kind) => {
      const event = new DragEvent(kind, { bubbles: true, cancelable: true, composed: true, dataTransfer: transfer, relatedTarget: related === undefined ? target : null });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    });
  }, { kinds, selector, list, data, stop, related });
}

test('files dropped anywhere are taken in; the overlay shows during the drag only', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    assert.deepEqual(await drag(page, ['dragenter', 'dragover'], { files }), [true, true]);
    assert.equal((await snapshot(page)).overlay, true);
    // Leaving the window hides it.
    await drag(page, ['dragleave'], { files, related: null });
    assert.equal((await snapshot(page)).overlay, false);
    await drag(page, ['dragover'], { files });
    // Dropped on an element that stops the event: still never opened by the platform, still taken.
    assert.deepEqual(await drag(page, ['drop'], { selector: '#empty', files, stop: true }), [true]);
    await idle(page);
    const s = await snapshot(page);
    assert.equal(s.overlay, false);
    assert.deepEqual(s.photos.map((p) => p.thumb), [[40, 30], [41, 30], [42, 30]]);
    assert.equal(s.announcement, '3 Fotos hinzugefügt.');
    assert.equal(s.notice, null);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a drop of addresses only, a drop while a dialog is open, a drop of nothing', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    assert.deepEqual(await drag(page, ['dragover', 'drop'], { data: { 'text/uri-list': 'file:///home/nutzer/Bilder/foto.jpg' } }), [true, true]);
    let s = await snapshot(page);
    assert.equal(s.notice, NO_FILE);
    assert.equal(s.photos.length, 0);

    // The about dialog is modal: dropped files are ignored, and no overlay shows.
    await page.click('#about');
    assert.equal(await page.evaluate(() => document.querySelector('dialog[open]')?.id), 'info');
    await drag(page, ['dragover'], { selector: '#info', files });
    assert.equal((await snapshot(page)).overlay, false);
    assert.deepEqual(await drag(page, ['drop'], { selector: '#info', files }), [true]);
    await idle(page);
    s = await snapshot(page);
    assert.equal(s.photos.length, 0);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.querySelector('dialog[open]')), null);

    // Plain text dragged in from another program: nothing happens.
    await drag(page, ['dragover', 'drop'], { data: { 'text/plain': 'Hallo' } });
    s = await snapshot(page);
    assert.equal(s.photos.length, 0);
    assert.equal(s.notice, NO_FILE, 'unchanged');
  } finally {
    await app.close();
  }
});

test('a tile dropped on another tile moves once; on empty space or on itself not at all', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    await drag(page, ['drop'], { files });
    await idle(page);
    const order = async () => (await snapshot(page)).photos.map((p) => p.thumb[0]);
    assert.deepEqual(await order(), [40, 41, 42]);

    // Start a tile drag the way the tile does, then drop: the same DataTransfer throughout.
    const tileDrop = (from, to) => page.evaluate(({ from, to }) => {
      const tiles = document.querySelectorAll('#photo-list .tile');
      const transfer = new DataTransfer();
      const fire = (el, kind) => el.dispatchEvent(new DragEvent(kind, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      fire(tiles[from].querySelector('.preview'), 'dragstart');
      const over = to === null ? document.getElementById('workspace') : tiles[to].querySelector('.caption');
      fire(over, 'dragover');
      const highlighted = [...tiles].map((t) => t.classList.contains('target'));
      fire(over, 'drop');
      fire(tiles[from].querySelector('.preview'), 'dragend');
      const left = [...document.querySelectorAll('.tile.target, .tile.dragging')].length;
      return { highlighted, left, overlay: !document.getElementById('drop').hidden };
    }, { from, to });

    let r = await tileDrop(0, 2);
    assert.deepEqual(r, { highlighted: [false, false, true], left: 0, overlay: false });
    assert.deepEqual(await order(), [41, 42, 40]);
    r = await tileDrop(1, 1);
    assert.deepEqual(r.highlighted, [false, false, false]);
    assert.deepEqual(await order(), [41, 42, 40]);
    await tileDrop(2, null);
    assert.deepEqual(await order(), [41, 42, 40]);
    assert.equal((await snapshot(page)).announcement, 'Foto von Position 1 nach 3 verschoben.');
  } finally {
    await app.close();
  }
});

test('where a drag-leave names no element it moved to (WebKitGTK), moving inside the window keeps overlay and highlight', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    await drag(page, ['drop'], { files });
    await idle(page);
    const result = await page.evaluate((f) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
      // As such a web view fires them: enter the new element, then leave the old, never a related one.
      const fire = (selector, kind, dt = transfer) => document.querySelector(selector)
        .dispatchEvent(new DragEvent(kind, { bubbles: true, cancelable: true, dataTransfer: dt, relatedTarget: null }));
      const overlay = () => !document.getElementById('drop').hidden;
      const seen = {};
      fire('main', 'dragenter');
      fire('main', 'dragover');
      fire('#workspace', 'dragenter');
      fire('main', 'dragleave');
      seen.afterInnerMove = overlay();
      fire('#workspace', 'dragover');
      fire('#workspace', 'dragleave');
      seen.afterLeavingWindow = overlay();

      const tile = (n, part) => `#photo-list .tile:nth-child(${n}) ${part}`;
      const tileData = new DataTransfer();
      fire(tile(1, '.preview'), 'dragstart', tileData);
      fire(tile(3, '.caption'), 'dragenter', tileData);
      fire(tile(3, '.caption'), 'dragover', tileData);
      fire(tile(3, '.mark'), 'dragenter', tileData);
      fire(tile(3, '.caption'), 'dragleave', tileData);
      seen.highlightAfterInnerMove = document.querySelector(tile(3, '')).classList.contains('target');
      fire(tile(3, '.mark'), 'dragleave', tileData);
      seen.highlightAfterLeavingWindow = document.querySelectorAll('.tile.target').length > 0;
      fire(tile(1, '.preview'), 'dragend', tileData);
      return seen;
    }, files[0]);
    assert.deepEqual(result, {
      afterInnerMove: true,
      afterLeavingWindow: false,
      highlightAfterInnerMove: true,
      highlightAfterLeavingWindow: false,
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
