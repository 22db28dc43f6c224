// One change to a list of 500 photos is the work of one frame: the engine restyles and lays out
// the tiles in view and the changed one, not the whole list; and tiles draw a copy of their
// thumbnail at their own size. Counted from Chromium's own trace
// (elements restyled, layout objects laid out), which does not depend on the machine's speed;
// the interface thread's time for the change and its frame is printed beside it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, served } from './photo-list-fixtures.mjs';

const COUNT = 500;
// At most this many tiles' worth of work per change: those in view (a move to the far end
// scrolls a new part of the list into view), the margin the engine prepares around it, and the
// changed tile. Laying out the whole list is more than ten times this.
const TILES_OF_WORK = 40;

const app = sharedApp({ viewport: { width: 1280, height: 800 } });

/**
 * Runs `change` in the page after a quiet frame, waits for the frame that shows it, and returns
 * what the trace says of the interface's thread meanwhile.
 * @param {() => Promise<void>} change
 */
async function traced(change) {
  const { page, browser } = app;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
  await browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel', 'blink.user_timing'] });
  await page.evaluate(() => performance.mark('change-start'));
  await page.evaluate(change);
  // A message posted in the next frame's callback arrives after its style, layout and paint.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  })).then(() => performance.mark('change-end')));
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  const mark = (name) => events.find((e) => e.name === name);
  const start = mark('change-start');
  const end = mark('change-end');
  const inside = events.filter((e) => e.ph === 'X' && e.tid === start.tid && e.ts >= start.ts && e.ts + (e.dur ?? 0) <= end.ts);
  const sum = (list, of) => list.reduce((total, e) => total + of(e), 0);
  return {
    restyled: sum(inside.filter((e) => e.name === 'UpdateLayoutTree'), (e) => e.args?.elementCount ?? 0),
    laidOut: sum(inside.filter((e) => e.name === 'Layout'), (e) => e.args?.beginData?.dirtyObjects ?? 0),
    busy: sum(inside.filter((e) => e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask'), (e) => e.dur) / 1000,
  };
}

/** Every tile's badge and its four numbered texts match its place. */
async function numberedRightly(page) {
  const wrong = await page.evaluate(() => [...document.querySelectorAll('#photo-list > li')].flatMap((tile, i) => {
    const n = i + 1;
    const seen = [
      tile.getAttribute('aria-label'),
      tile.querySelector('.preview').getAttribute('aria-label'),
      tile.querySelector('.caption').getAttribute('aria-label'),
      tile.querySelector('.remove').getAttribute('aria-label'),
      tile.querySelector('.remove').title,
    ];
    const meant = [`Foto ${n}`, `Foto ${n} verschieben`, `Bildunterschrift Foto ${n}`, `Foto ${n} entfernen`, `Foto ${n} entfernen`];
    return seen.every((text, k) => text === meant[k]) ? [] : [n];
  }));
  assert.deepEqual(wrong, [], 'tiles with a wrong number');
}

test('a move, a removal and a caption keystroke in a list of 500 each restyle and lay out only what is in view', async (t) => {
  const { page } = app;
  await loadPhotos(page, Array.from({ length: COUNT }, (_, i) => `Foto Nummer ${i}`));
  // A tile's elements, and its nodes (each text has a layout object of its own).
  const perTile = await page.evaluate(() => {
    const tile = document.querySelector('#photo-list > li');
    const walker = document.createTreeWalker(tile);
    let nodes = 1;
    while (walker.nextNode()) nodes += 1;
    return { elements: tile.querySelectorAll('*').length + 1, nodes };
  });
  const cases = [
    {
      name: 'a move inside the view',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos[1], 5);
      },
    },
    {
      name: 'a move from the front to the end',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos[1], state.photos.length - 2);
      },
    },
    {
      name: 'a move from the end to the front',
      change: async () => {
        const { state, move } = await import('./app.js');
        move(state.photos.at(-3), 0);
      },
    },
    {
      name: 'the removal of the second photo',
      change: async () => {
        const { state, removePhoto } = await import('./app.js');
        removePhoto(state.photos[1]);
      },
    },
    {
      name: 'undoing that removal',
      change: async () => (await import('./app.js')).undoProject(),
    },
    {
      name: 'a keystroke in the third caption',
      change: async () => {
        const { state } = await import('./app.js');
        const field = state.photos[2].tile.querySelector('.caption');
        field.focus();
        field.setSelectionRange(field.value.length, field.value.length);
        // Through the editor, as a typed character goes.
        document.execCommand('insertText', false, 'x');
        if (!state.photos[2].caption.endsWith('x')) throw new Error('the typed character did not reach the caption');
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const work = await traced(c.change);
      t.diagnostic(`${c.name}: ${work.restyled} elements restyled, ${work.laidOut} layout objects laid out, ` +
        `${work.busy.toFixed(1)} ms of tasks on the interface's thread from the change to the end of its frame (the test's own calls included)`);
      assert.ok(work.restyled <= TILES_OF_WORK * perTile.elements, `${work.restyled} elements restyled`);
      assert.ok(work.laidOut <= TILES_OF_WORK * perTile.nodes, `${work.laidOut} layout objects laid out`);
      await numberedRightly(page);
    });
  }
  assert.equal((await listed(page)).length, COUNT);
});

/** What the tiles in view show: the picture's pixels, the box it fits into, the marks layer. */
function shown(page) {
  return page.evaluate(async () => {
    const { state } = await import('./app.js');
    const inView = state.photos.filter((item) => {
      const r = item.tile.getBoundingClientRect();
      return r.bottom > 0 && r.top < innerHeight;
    });
    // The picture the image element holds now, not the one it held before.
    await Promise.all(inView.map((item) => item.tile.querySelector('img.thumb').decode().catch(() => {})));
    return inView.map((item) => {
      const img = item.tile.querySelector('img.thumb');
      const layer = item.tile.querySelector('canvas.marks');
      return {
        copy: img.complete && img.naturalWidth > 0 && img.getAttribute('src') !== item.url ? img.src : '',
        picture: [img.naturalWidth, img.naturalHeight],
        box: [img.parentElement.clientWidth * devicePixelRatio, img.parentElement.clientHeight * devicePixelRatio],
        layer: layer.hidden ? null : [layer.width, layer.height],
      };
    });
  });
}

/** Until every tile in view shows its copy, then what they show. */
async function copiesShown(page) {
  await page.waitForFunction(() => window.testItems.filter((item) => item.tile).every((item) => {
    const r = item.tile.getBoundingClientRect();
    const img = item.tile.querySelector('img.thumb');
    return r.bottom <= 0 || r.top >= innerHeight || (img.complete && img.naturalWidth > 0 && img.getAttribute('src') !== item.url);
  }));
  return shown(page);
}

/**
 * Each picture fills its box along the side that limits it (it is sharp); made for this box,
 * it also fits it to the pixel (a box that shrank may keep a copy a little larger).
 */
function assertAtSize(tiles, what, { madeForThisBox = true } = {}) {
  for (const { picture: [w, h], box: [bw, bh] } of tiles) {
    if (madeForThisBox) assert.ok(w <= Math.ceil(bw) + 1 && h <= Math.ceil(bh) + 1, `${what}: ${w} × ${h} fits ${bw} × ${bh}`);
    assert.ok(w >= bw - 1 || h >= bh - 1, `${what}: ${w} × ${h} fills ${bw} × ${bh}`);
  }
}

test('tiles draw their 760-pixel thumbnail as a copy at their own size, kept as long as the tile', async () => {
  const { page } = app;
  await page.evaluate(async () => {
    const app = await import('./app.js');
    const items = [];
    for (let i = 0; i < 12; i += 1) {
      const [w, h] = i % 4 === 3 ? [570, 760] : [760, 570];
      const canvas = new OffscreenCanvas(w, h);
      const g = canvas.getContext('2d');
      const fill = g.createLinearGradient(0, 0, w, h);
      fill.addColorStop(0, `hsl(${i * 29} 60% 40%)`);
      fill.addColorStop(1, `hsl(${i * 29 + 120} 60% 70%)`);
      g.fillStyle = fill;
      g.fillRect(0, 0, w, h);
      const thumb = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
      const marks = i === 0 ? [{ type: 'rect', color: 'red', x1: 0.2, y1: 0.2, x2: 0.6, y2: 0.7 }] : [];
      items.push({ blob: thumb, thumb, date: '', caption: `Foto ${i}`, marks, name: '', turn: 0 });
    }
    window.testItems = items;
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, items, null, { isExample: false });
  });
  const first = await copiesShown(page);
  assert.ok(first.length >= 4, 'several tiles in view');
  assertAtSize(first, 'in a wide window');
  assert.deepEqual(first[0].layer, first[0].picture, 'the marks are drawn over the picture shown, at its pixels');

  // The copy looks like the thumbnail the engine would scale itself, and the kept one is as it was.
  const look = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const item = state.photos[1];
    const img = item.tile.querySelector('img.thumb');
    await img.decode();
    const copy = await createImageBitmap(img);
    const kept = await createImageBitmap(item.thumb);
    const pixels = (source) => {
      const c = new OffscreenCanvas(copy.width, copy.height);
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(source, 0, 0, copy.width, copy.height);
      return g.getImageData(0, 0, copy.width, copy.height).data;
    };
    const a = pixels(copy);
    const b = pixels(kept);
    let sum = 0;
    for (let k = 0; k < a.length; k += 1) sum += Math.abs(a[k] - b[k]);
    const result = { kept: [kept.width, kept.height], difference: sum / a.length };
    copy.close();
    kept.close();
    return result;
  });
  assert.deepEqual(look.kept, [760, 570]);
  assert.ok(look.difference < 3, `copy and thumbnail differ by ${look.difference} per channel`);

  // A removed tile lets go of its copy.
  const copy = first[0].copy;
  assert.equal(await served(page, copy), true);
  await page.evaluate(async () => {
    const { state, removePhoto } = await import('./app.js');
    removePhoto(state.photos[0]);
  });
  assert.equal(await served(page, copy), false, 'the removed tile\'s copy is released');

  // In a narrow window the single column is wider than a tile was: the copies follow.
  await page.setViewportSize({ width: 480, height: 800 });
  try {
    await page.waitForFunction(() => {
      const img = document.querySelector('#photo-list img.thumb');
      const box = img.parentElement;
      return img.naturalWidth >= box.clientWidth * devicePixelRatio - 1 || img.naturalHeight >= box.clientHeight * devicePixelRatio - 1;
    });
    assertAtSize(await copiesShown(page), 'in a narrow window', { madeForThisBox: false });
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});
