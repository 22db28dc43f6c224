// Removing photos from the list and bringing the latest one back with "Rückgängig".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, flags, settle, served } from './photo-list-fixtures.mjs';

const FIVE = ['A', 'B', 'C', 'D', 'E'];
const MARKS = [{ type: 'rect', color: 'yellow', x1: 0.1, y1: 0.2, x2: 0.5, y2: 0.6 }];

const app = sharedApp({ viewport: { width: 1400, height: 1500 } });

/** What has the focus: a preview (by its photo's caption), or an element's id. */
function focusOf(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (el?.classList.contains('preview')) return `preview ${el.closest('li').querySelector('.caption').value}`;
    return el?.id || el?.tagName;
  });
}

function notification(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById('notification').hidden,
    text: document.getElementById('notification-text').textContent,
    undo: !document.getElementById('notification-undo').hidden,
  }));
}

test('removing a photo renumbers, moves the focus on and offers undo', async () => {
  const { page } = app;
  const cases = [
    { name: 'photo 2 of 5', captions: FIVE, remove: 1, order: 'ACDE', focus: 'preview C', text: 'Foto 2 entfernt.' },
    { name: 'the last photo', captions: FIVE, remove: 4, order: 'ABCD', focus: 'preview D', text: 'Foto 5 entfernt.' },
    { name: 'the only photo', captions: ['A'], remove: 0, order: '', focus: 'add', text: 'Foto 1 entfernt.' },
  ];
  for (const c of cases) {
    await loadPhotos(page, c.captions, { marks: c.captions.map(() => MARKS) });
    await settle(page);
    const before = await page.evaluate((i) => window.testItems[i].url, c.remove);
    await page.locator('#photo-list > li').nth(c.remove).locator('.remove').click();
    assert.equal((await listed(page)).join(''), c.order, c.name);
    assert.equal(await focusOf(page), c.focus, `${c.name}: focus`);
    assert.deepEqual(await notification(page), { shown: true, text: c.text, undo: true }, c.name);
    assert.equal((await flags(page)).dirty, true, `${c.name}: dirty`);
    const gone = await page.evaluate((i) => ({ tile: window.testItems[i].tile, url: window.testItems[i].url }), c.remove);
    assert.deepEqual(gone, { tile: null, url: '' }, `${c.name}: tile taken down`);
    assert.equal(await served(page, before), false, `${c.name}: display handle released`);

    await page.locator('#notification-undo').click();
    assert.equal((await listed(page)).join(''), c.captions.join(''), `${c.name}: undone`);
    assert.equal(await focusOf(page), `preview ${c.captions[c.remove]}`, `${c.name}: focus after undo`);
    const back = await page.evaluate((i) => {
      const item = window.testItems[i];
      return { marks: item.marks, url: item.url, tileAlt: item.tile.querySelector('.remove').getAttribute('aria-label') };
    }, c.remove);
    assert.deepEqual(back.marks, MARKS, `${c.name}: marks back`);
    assert.equal(back.tileAlt, `Foto ${c.remove + 1} entfernen`);
    assert.notEqual(back.url, before, `${c.name}: a new display handle`);
    assert.equal(await served(page, back.url), true, `${c.name}: new handle serves the thumbnail`);
    const f = await flags(page);
    // The undo goes back to the state saved before the removal.
    assert.deepEqual({ dirty: f.dirty, announced: f.announced }, { dirty: false, announced: '' }, `${c.name}: undo back at the saved state, announces nothing`);
    assert.equal((await notification(page)).shown, false, `${c.name}: notice gone after undo`);
  }
});

test('the counters follow removal and undo of the only photo', async () => {
  const { page } = app;
  const counters = () => page.evaluate(() => ({
    count: document.getElementById('photo-count').textContent,
    empty: !document.getElementById('empty').hidden,
    instructions: !document.getElementById('instructions').hidden,
    pdf: !document.getElementById('pdf').disabled,
    estimate: document.getElementById('page-estimate').textContent,
  }));
  await loadPhotos(page, ['A']);
  const one = { count: '1', empty: false, instructions: true, pdf: true, estimate: 'A4 · 1 Seite' };
  assert.deepEqual(await counters(), one);
  await page.locator('#photo-list > li .remove').click();
  assert.deepEqual(await counters(), { count: '0', empty: true, instructions: false, pdf: false, estimate: 'A4' });
  await page.locator('#notification-undo').click();
  assert.deepEqual(await counters(), one);
});

test('only the latest removal can be undone; moves in between change its neighbour', async () => {
  const { page } = app;
  const removeAt = (i) => page.locator('#photo-list > li').nth(i).locator('.remove').click();

  await loadPhotos(page, FIVE);
  await removeAt(1); // B
  await removeAt(3); // E, now photo 4
  assert.equal((await notification(page)).text, 'Foto 4 entfernt.');
  await page.locator('#notification-undo').click();
  assert.equal((await listed(page)).join(''), 'ACDE', 'E back, B gone for good');

  await loadPhotos(page, FIVE);
  await removeAt(1); // B
  await page.evaluate(async () => {
    const { state, move } = await import('./app.js');
    move(state.photos[0], 3); // A to the end: C D E A
  });
  await page.locator('#notification-undo').click();
  assert.equal((await listed(page)).join(''), 'CBDEA', 'B back at index 1, in front of its new neighbour');

  await loadPhotos(page, FIVE);
  await removeAt(2);
  await page.evaluate(async () => (await import('./app.js')).dismiss());
  assert.equal((await notification(page)).shown, false);
  assert.equal((await listed(page)).join(''), 'ABDE', 'a withdrawn notice brings nothing back');
});

test('removing a tile during a drag ends the drag state', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await settle(page);
  const result = await page.evaluate(async () => {
    const { state, removePhoto, tileDrag } = await import('./app.js');
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const data = new DataTransfer();
    tiles[0].querySelector('.preview').dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
    tiles[1].dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
    const during = { dragging: tiles[0].classList.contains('dragging'), target: tiles[1].classList.contains('target') };
    removePhoto(state.photos[1]);
    const after = { dragging: tiles[0].classList.contains('dragging'), item: tileDrag.item, target: tileDrag.target };
    // A late drop on another tile no longer moves anything.
    tiles[3].dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
    return { during, after };
  });
  assert.deepEqual(result.during, { dragging: true, target: true });
  assert.deepEqual(result.after, { dragging: false, item: null, target: null });
  assert.equal((await listed(page)).join(''), 'ACDE');
});
