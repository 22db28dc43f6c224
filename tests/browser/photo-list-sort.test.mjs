// "Nach Aufnahmezeit sortieren": photos taken in through the real file chooser, put in the order
// their bytes (or, without a date in the bytes, their names) say they were taken, as one step.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { payload } from '../fixtures/intake-page.mjs';
import { openApp } from './lib/browser.mjs';
import { taskRun, pressed } from './lib/waits.mjs';

// Name, format, capture date in the bytes; the order is the chooser's.
const FILES = [
  ['IMG_0003.jpg', 'jpeg', '2026:05:01 14:35:26'],
  ['IMG-20260501-WA0001.jpg', 'jpeg', ''],
  ['DSC_0001.jpg', 'jpeg', ''],
  ['signal-2026-05-01-14-35-25.png', 'png', ''],
  // The bytes' date wins over the name's; minutes without seconds.
  ['IMG_20300101_000000.jpg', 'jpeg', '2026:04:30 09:00'],
  ['scan.webp', 'webp', ''],
  // The same second as IMG_0003: stays behind it.
  ['WhatsApp Image 2026-05-01 at 14.35.26.jpeg', 'jpeg', ''],
  ['PXL_20260501_143526123.jpg', 'jpeg', '2026:05:01 08:00:00'],
];
const SORTED = [
  'IMG_20300101_000000.jpg', 'IMG-20260501-WA0001.jpg', 'PXL_20260501_143526123.jpg', 'signal-2026-05-01-14-35-25.png',
  'IMG_0003.jpg', 'WhatsApp Image 2026-05-01 at 14.35.26.jpeg', 'DSC_0001.jpg', 'scan.webp',
];
const TYPE = { jpeg: 'image/jpeg', png: 'image/png', webp: 'image/webp' };

let tmp;
const files = [];
before(() => {
  tmp = tempDir();
  for (const [name, format, date] of FILES) {
    const made = makeImage(tmp.dir, { name, format, w: 48, h: 32, ...(date ? { date } : {}) });
    files.push(payload(name, readFileSync(made.file), TYPE[format]));
  }
});
after(() => tmp?.remove());

/** Takes the files in through the file chooser, as the user does. */
async function choose(page, chosen) {
  const chooser = page.waitForEvent('filechooser');
  await taskRun(page, async () => {
    await page.click('#add');
    await (await chooser).setFiles(chosen);
  });
}

/** Names in list order as the model holds them, the dates the tiles show, and what the user is told. */
function shown(page) {
  return page.evaluate(async () => {
    const { state } = await import('./app.js');
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const bar = document.getElementById('notification');
    return {
      names: state.photos.map((p) => p.name),
      tilesInOrder: state.photos.every((p, i) => p.tile === tiles[i] && tiles[i].querySelector('.number').textContent === String(i + 1).padStart(2, '0')),
      dates: Object.fromEntries(state.snapshot().photos.map((p, i) => [p.name, [p.date, tiles[i].querySelector('.date-text').textContent]])),
      notice: bar.hidden ? null : document.getElementById('notification-text').textContent,
      focused: document.activeElement?.id ?? '',
      announced: document.getElementById('announcement').textContent,
      dirty: state.dirty,
    };
  });
}

/** Waits until the notification says `text`. */
const told = (page, text) => page.waitForFunction((t) => !document.getElementById('notification').hidden &&
  document.getElementById('notification-text').textContent === t, text);

test('the sort orders by the bytes\' capture time, then the name\'s, the rest at the end; one step to undo', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    assert.equal(await page.locator('#sort-by-time').isDisabled(), true, 'nothing to sort in an empty project');
    await choose(page, files);
    const before = await shown(page);
    assert.deepEqual(before.names, FILES.map(([name]) => name));
    await page.evaluate(async () => (await import('./app.js')).state.markSaved());

    await page.click('#sort-by-time');
    await told(page, '6 Fotos nach Aufnahmezeit sortiert. 2 ohne Aufnahmezeit stehen am Ende.');
    const after = await shown(page);
    assert.deepEqual(after.names, SORTED);
    assert.ok(after.tilesInOrder, 'tiles and numbers follow');
    assert.equal(after.focused, 'sort-by-time', 'the focus stays on the button');
    assert.equal(after.dirty, true);
    // A name is no evidence: the tile and what the report reads keep the bytes' date.
    assert.deepEqual(after.dates, before.dates);
    assert.deepEqual(after.dates['IMG-20260501-WA0001.jpg'], ['', 'Kein Datum']);
    assert.deepEqual(after.dates['IMG_20300101_000000.jpg'], ['2026-04-30', '30.04.2026']);

    // One step: Ctrl+Z on the button takes the whole order back, Ctrl+Shift+Z does it again.
    await pressed(page, 'Control+z');
    const undone = await shown(page);
    assert.deepEqual(undone.names, before.names);
    assert.ok(undone.tilesInOrder);
    assert.equal(undone.announced, 'Rückgängig: Nach Aufnahmezeit sortiert.');
    assert.equal(undone.dirty, false, 'back at the saved order');
    // Again from a photo's preview, outside text fields: the photo moves, the focus stays with it.
    await page.locator('#photo-list > li').nth(4).locator('.preview').focus();
    await pressed(page, 'Control+Shift+z');
    assert.deepEqual((await shown(page)).names, SORTED);
    assert.equal((await shown(page)).announced, 'Wiederholt: Nach Aufnahmezeit sortiert.');
    assert.equal(await page.evaluate(async () => {
      const { state } = await import('./app.js');
      return state.photos.findIndex((p) => p.tile.contains(document.activeElement) && document.activeElement.matches('.preview'));
    }), SORTED.indexOf(FILES[4][0]), 'the focus moved with its photo');
    await page.focus('#sort-by-time');

    // Sorted again, by keyboard: nothing moves, no further step.
    await page.evaluate(async () => (await import('./app.js')).state.markSaved());
    await page.evaluate(() => { document.getElementById('notification').hidden = true; });
    await page.focus('#sort-by-time');
    await pressed(page, 'Enter');
    await told(page, '6 Fotos nach Aufnahmezeit sortiert. 2 ohne Aufnahmezeit stehen am Ende.');
    const again = await shown(page);
    assert.deepEqual(again.names, SORTED);
    assert.equal(again.dirty, false);
    assert.equal(again.focused, 'sort-by-time');

    // The report's photo index, read by poppler: the sorted order, with the dates of the bytes.
    await page.check('#index-on');
    const download = page.waitForEvent('download');
    await taskRun(page, () => page.click('#pdf'));
    const pdf = path.join(tmp.dir, 'sorted.pdf');
    await (await download).saveAs(pdf);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    const indexDates = [...text.slice(text.lastIndexOf('Fotoverzeichnis')).matchAll(/\d\d\.\d\d\.\d{4}|Kein Datum/g)].map((m) => m[0]);
    assert.deepEqual(indexDates.slice(-8), SORTED.map((name) => after.dates[name][1]));
  } finally {
    await app.close();
  }
  assert.deepEqual(app.errors, []);
});

test('the notification counts one photo in the singular, and says when none has a capture time', async (t) => {
  const cases = [
    [['scan.webp', 'IMG_0003.jpg', 'DSC_0001.jpg'], '1 Foto nach Aufnahmezeit sortiert. 2 ohne Aufnahmezeit stehen am Ende.', ['IMG_0003.jpg', 'scan.webp', 'DSC_0001.jpg']],
    [['DSC_0001.jpg', 'scan.webp'], 'Kein Foto hat eine Aufnahmezeit.', ['DSC_0001.jpg', 'scan.webp']],
    [['DSC_0001.jpg', 'IMG_0003.jpg'], '1 Foto nach Aufnahmezeit sortiert. 1 ohne Aufnahmezeit steht am Ende.', ['IMG_0003.jpg', 'DSC_0001.jpg']],
    [['IMG_0003.jpg', 'IMG-20260501-WA0001.jpg'], '2 Fotos nach Aufnahmezeit sortiert.', ['IMG-20260501-WA0001.jpg', 'IMG_0003.jpg']],
  ];
  for (const [names, notice, order] of cases) {
    await t.test(names.join(', '), async () => {
      const app = await openApp();
      try {
        await choose(app.page, names.map((n) => files[FILES.findIndex(([name]) => name === n)]));
        await app.page.click('#sort-by-time');
        await told(app.page, notice);
        assert.deepEqual((await shown(app.page)).names, order);
      } finally {
        await app.close();
      }
      assert.deepEqual(app.errors, []);
    });
  }
});

test('the button looks like its neighbour "Beispiel laden" in both themes, and the header fits at 700 and 1180 px', async (t) => {
  for (const colorScheme of ['light', 'dark']) {
    for (const width of [1180, 700]) {
      await t.test(`${colorScheme}, ${width} px`, async () => {
        const app = await openApp({ colorScheme, viewport: { width, height: 780 } });
        try {
          await choose(app.page, files.slice(0, 2));
          const got = await app.page.evaluate(() => {
            const look = (id) => {
              const s = getComputedStyle(document.getElementById(id));
              return [s.color, s.backgroundColor, s.borderTopColor, s.fontSize, s.fontWeight, s.height, s.borderRadius].join(' ');
            };
            const bar = document.querySelector('.collection-bar').getBoundingClientRect();
            const buttons = ['sort-by-time', 'demo', 'add'].map((id) => document.getElementById(id).getBoundingClientRect());
            const inside = buttons.every((b) => b.left >= bar.left - 0.5 && b.right <= bar.right + 0.5 && b.width > 0);
            const apart = buttons.every((a, i) => buttons.every((b, j) => i >= j ||
              a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top));
            const sort = document.getElementById('sort-by-time');
            return {
              same: look('sort-by-time') === look('demo'),
              inside,
              apart,
              oneLine: sort.getBoundingClientRect().height < 40,
              icon: sort.querySelector('svg.icon') !== null,
              pageScrollsSideways: document.documentElement.scrollWidth > innerWidth,
            };
          });
          assert.deepEqual(got, { same: true, inside: true, apart: true, oneLine: true, icon: true, pageScrollsSideways: false });
        } finally {
          await app.close();
        }
      });
    }
  }
});
