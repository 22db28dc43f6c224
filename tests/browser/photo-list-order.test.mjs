// Reordering photos: Alt+arrow keys on a tile and dragging tiles with the mouse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, flags, settle } from './photo-list-fixtures.mjs';

const FIVE = ['A', 'B', 'C', 'D', 'E'];

const app = sharedApp({ viewport: { width: 1400, height: 1500 } });

test('Alt+arrow moves the photo from anywhere in its tile except the caption', async () => {
  const part = { preview: '.preview', caption: '.caption', mark: '.mark', remove: '.remove' };
  const moved = (from, to) => `Foto von Position ${from} nach ${to} verschoben.`;
  const cases = [
    { name: 'preview, towards the front', tile: 2, at: 'preview', keys: ['Alt+ArrowLeft'], order: 'ACBDE', announced: moved(3, 2) },
    { name: '"Markieren", towards the back', tile: 0, at: 'mark', keys: ['Alt+ArrowRight'], order: 'BACDE', announced: moved(1, 2) },
    { name: 'remove button, Shift held too', tile: 1, at: 'remove', keys: ['Alt+Shift+ArrowRight'], order: 'ACBDE', announced: moved(2, 3) },
    { name: 'twice: the focus follows the photo', tile: 0, at: 'preview', keys: ['Alt+ArrowRight', 'Alt+ArrowRight'], order: 'BCADE', announced: moved(2, 3) },
    { name: 'first photo to the front', tile: 0, at: 'preview', keys: ['Alt+ArrowLeft'], order: 'ABCDE', announced: '' },
    { name: 'last photo to the back', tile: 4, at: 'preview', keys: ['Alt+ArrowRight'], order: 'ABCDE', announced: '' },
    { name: 'inside the caption', tile: 2, at: 'caption', keys: ['Alt+ArrowLeft', 'Alt+ArrowRight'], order: 'ABCDE', announced: '' },
    { name: 'arrow without Alt', tile: 2, at: 'preview', keys: ['ArrowLeft'], order: 'ABCDE', announced: '' },
  ];
  const { page } = app;
  for (const c of cases) {
    await loadPhotos(page, FIVE);
    await settle(page);
    const caption = FIVE[c.tile];
    await page.locator('#photo-list > li').nth(c.tile).locator(part[c.at]).focus();
    await page.evaluate(() => {
      window.lastKeyPrevented = null;
      document.addEventListener('keydown', (e) => (window.lastKeyPrevented = e.defaultPrevented), { once: true });
    });
    for (const key of c.keys) await page.keyboard.press(key);
    assert.equal((await listed(page)).join(''), c.order, c.name);
    const f = await flags(page);
    assert.equal(f.announced, c.announced, c.name);
    assert.equal(f.dirty, c.announced !== '', `${c.name}: dirty`);
    if (c.announced) {
      // The moved photo keeps the focus on its preview, so the keys can be pressed again.
      const focused = await page.evaluate((cap) => {
        const tile = window.testItems.find((p) => p.caption === cap).tile;
        return document.activeElement === tile.querySelector('.preview');
      }, caption);
      assert.ok(focused, `${c.name}: focus on the moved preview`);
    }
    if (c.at === 'caption') {
      assert.equal(await page.evaluate(() => window.lastKeyPrevented), false, 'text editing keeps the keys');
    }
  }
});

/** Centre of the nth tile's preview. */
async function previewCentre(page, n) {
  const box = await page.locator('#photo-list > li').nth(n).locator('.preview').boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Midpoint of the gap between tile 0 and tile 1 (side by side in the first row). */
async function gapPoint(page) {
  const tiles = page.locator('#photo-list > li');
  const a = await tiles.nth(0).boundingBox();
  const b = await tiles.nth(1).boundingBox();
  assert.ok(b.x > a.x + a.width, 'the first two tiles stand side by side');
  return { x: (a.x + a.width + b.x) / 2, y: a.y + a.height / 2 };
}

test('dragging a tile by its preview moves the photo to the tile under the pointer', async () => {
  const { page } = app;
  const cases = [
    { name: 'photo 1 onto photo 4', from: 0, to: (p) => previewCentre(p, 3), over: 'D', order: 'BCDAE', announced: 'Foto von Position 1 nach 4 verschoben.' },
    { name: 'photo 5 onto photo 2', from: 4, to: (p) => previewCentre(p, 1), over: 'B', order: 'AEBCD', announced: 'Foto von Position 5 nach 2 verschoben.' },
    { name: 'onto the caption of photo 3', from: 0, to: async (p) => {
      const box = await p.locator('#photo-list > li').nth(2).locator('.caption').boundingBox();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }, over: 'C', order: 'BCADE', announced: 'Foto von Position 1 nach 3 verschoben.' },
    { name: 'onto itself', from: 1, to: (p) => previewCentre(p, 1), order: 'ABCDE', announced: '' },
    { name: 'onto the gap between tiles', from: 2, to: gapPoint, order: 'ABCDE', announced: '' },
    { name: 'outside the list', from: 2, to: async (p) => {
      const box = await p.locator('#heading-photos').boundingBox();
      return { x: box.x + 5, y: box.y + box.height / 2 };
    }, order: 'ABCDE', announced: '' },
  ];
  for (const c of cases) {
    await loadPhotos(page, FIVE);
    await settle(page);
    const start = await previewCentre(page, c.from);
    const end = await c.to(page);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 12, start.y + 12, { steps: 3 });
    await page.mouse.move(end.x, end.y, { steps: 6 });
    // Drag events follow the pointer one move behind; one more small move settles them.
    await page.mouse.move(end.x + 1, end.y);
    const during = await page.evaluate(() => ({
      dragging: [...document.querySelectorAll('#photo-list > li.dragging')].map((t) => t.querySelector('.caption').value),
      target: [...document.querySelectorAll('#photo-list > li.target')].map((t) => t.querySelector('.caption').value),
    }));
    await page.mouse.up();
    assert.deepEqual(during.dragging, [FIVE[c.from]], `${c.name}: dragged tile at half opacity`);
    assert.deepEqual(during.target, c.over ? [c.over] : [], `${c.name}: highlighted destination`);
    assert.equal((await listed(page)).join(''), c.order, c.name);
    const f = await flags(page);
    assert.equal(f.announced, c.announced, c.name);
    assert.equal(f.dirty, c.announced !== '', `${c.name}: dirty`);
    const left = await page.locator('#photo-list > li.dragging, #photo-list > li.target').count();
    assert.equal(left, 0, `${c.name}: no drag state left`);
  }
});

test('a tile drag carries only the photo marker and allows only moving', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await page.evaluate(() => {
    document.addEventListener('dragstart', (e) => {
      const d = e.dataTransfer;
      window.dragSeen = { types: [...d.types], value: d.getData('application/x-merkalobilder'), allowed: d.effectAllowed };
    }, { once: true });
  });
  const start = await previewCentre(page, 0);
  const end = await previewCentre(page, 1);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual(await page.evaluate(() => window.dragSeen), {
    types: ['application/x-merkalobilder'],
    value: 'photo',
    allowed: 'move',
  });
});

test('a drag that starts on the caption or the tool row is no tile drag', async () => {
  const { page } = app;
  for (const part of ['.caption', '.date']) {
    await loadPhotos(page, FIVE);
    await settle(page);
    const box = await page.locator('#photo-list > li').nth(0).locator(part).boundingBox();
    const end = await previewCentre(page, 3);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(end.x, end.y, { steps: 6 });
    await page.mouse.move(end.x + 1, end.y);
    await page.mouse.up();
    assert.equal((await listed(page)).join(''), 'ABCDE', part);
    assert.equal((await flags(page)).dirty, false, part);
  }
});
