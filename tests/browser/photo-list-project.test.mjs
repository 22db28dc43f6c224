// The project state and its list: replacing the project, counters and page estimate,
// output options, numbered labels, captions and the marks overlay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, flags, settle, served } from './photo-list-fixtures.mjs';

const app = sharedApp();

test('replaceProject disposes the old tiles and swaps the new project in', async () => {
  const { page } = app;
  await loadPhotos(page, ['A', 'B', 'C']);
  const old = await page.evaluate(() => window.testItems.map((p) => p.url));
  for (const url of old) assert.equal(await served(page, url), true);
  await page.evaluate(async () => {
    const m = await import('./app.js');
    { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
    const ws = document.getElementById('workspace');
    ws.style.height = '300px'; // make sure it scrolls, whatever the window size
    ws.scrollTop = 200;
    window.oldItems = window.testItems;
  });
  await loadPhotos(page, ['X', 'Y'], { perPage: 2, quality: 'high', isExample: true });
  assert.equal((await listed(page)).join(''), 'XY');
  const after = await page.evaluate(async () => {
    const { outputOptions } = await import('./app.js');
    return {
      oldTiles: window.oldItems.map((p) => [p.tile, p.url, p.blob instanceof Blob]),
      options: outputOptions(),
      checked: document.querySelector('input[name="per-page"]:checked').value,
      quality: document.getElementById('quality').value,
      scrollTop: document.getElementById('workspace').scrollTop,
    };
  });
  assert.deepEqual(after.oldTiles, [[null, '', true], [null, '', true], [null, '', true]], 'old items lose tile and handle, keep their data');
  for (const url of old) assert.equal(await served(page, url), false, 'old display handles released');
  assert.deepEqual(after.options, { perPage: 2, quality: 'high', cover: false, index: false });
  assert.equal(after.checked, '2');
  assert.equal(after.quality, 'high');
  assert.equal(after.scrollTop, 0, 'workspace back at its top');
  assert.deepEqual(await flags(page), { dirty: false, demo: true, announced: '' });

  await loadPhotos(page, [], { isExample: false });
  assert.deepEqual(await listed(page), []);
  const f = await flags(page);
  assert.equal(f.demo, false, 'any other project clears the example flag');
  assert.equal(await page.locator('#empty').isVisible(), true);
});

test('in a narrow window, where the page scrolls, a new project starts at the workspace top', async () => {
  const { page } = app;
  await page.setViewportSize({ width: 600, height: 700 });
  try {
    await page.evaluate(() => {
      document.getElementById('workspace').style.height = '';
    });
    const twelve = Array.from({ length: 12 }, (_, i) => `P${i}`);
    await loadPhotos(page, twelve);
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const deep = await page.evaluate(() => document.getElementById('workspace').getBoundingClientRect().top);
    assert.ok(deep < -500, `scrolled into the list first (${deep})`);
    await loadPhotos(page, twelve.map((c) => `N${c}`));
    const top = await page.evaluate(() => document.getElementById('workspace').getBoundingClientRect().top);
    assert.ok(top > -1 && top < 700, `workspace top in view (${top})`);
  } finally {
    await page.setViewportSize({ width: 1180, height: 780 });
  }
});

test('the page estimate follows the photo count and "Fotos pro Seite"', async () => {
  const { page } = app;
  const estimate = () => page.locator('#page-estimate').textContent();
  const cases = [
    { photos: 0, perPage: 4, text: 'A4' },
    { photos: 1, perPage: 4, text: 'A4 · 1 Seite' },
    { photos: 4, perPage: 4, text: 'A4 · 1 Seite' },
    { photos: 9, perPage: 4, text: 'A4 · 3 Seiten' },
    { photos: 2, perPage: 2, text: 'A4 · 1 Seite' },
    { photos: 9, perPage: 2, text: 'A4 · 5 Seiten' },
  ];
  for (const c of cases) {
    await loadPhotos(page, Array.from({ length: c.photos }, (_, i) => `P${i}`), { perPage: c.perPage });
    assert.equal(await estimate(), c.text, `${c.photos} photos, ${c.perPage} per page`);
    assert.equal(await page.locator('#photo-count').textContent(), String(c.photos));
  }

  // Nine photos, 4 per page; the user switches to 2, then picks another quality.
  await loadPhotos(page, Array.from({ length: 9 }, (_, i) => `P${i}`));
  await settle(page);
  await page.locator('.segment', { hasText: '2' }).click();
  assert.equal(await estimate(), 'A4 · 5 Seiten');
  assert.equal((await flags(page)).dirty, true, 'changing the switch is a change');
  await settle(page);
  await page.selectOption('#quality', 'compact');
  assert.equal((await flags(page)).dirty, true, 'changing the quality is a change');
  assert.deepEqual(await page.evaluate(async () => (await import('./app.js')).outputOptions()), { perPage: 2, quality: 'compact', cover: false, index: false });
});

test('tiles carry numbered accessible names, descriptions and a fixed tab order', async () => {
  const { page } = app;
  await loadPhotos(page, ['A', 'B', 'C'], { dates: ['2026-12-14', '', '0001-01-02'] });
  const list = page.getByRole('list', { name: 'Fotos in Seitenreihenfolge' });
  assert.equal(await list.getByRole('listitem').count(), 3);
  for (const n of [1, 2, 3]) {
    const tile = list.getByRole('listitem', { name: `Foto ${n}`, exact: true });
    assert.equal(await tile.count(), 1, `tile ${n}`);
    assert.equal(await tile.getByRole('group', { name: `Foto ${n} verschieben` }).count(), 1);
    assert.equal(await tile.getByRole('textbox', { name: `Bildunterschrift Foto ${n}` }).count(), 1);
    assert.equal(await tile.getByRole('button', { name: `Foto ${n} entfernen` }).count(), 1);
    assert.equal(await tile.getByRole('button', { name: 'Markieren' }).count(), 1);
  }
  const first = await page.evaluate(() => {
    const tile = document.querySelector('#photo-list > li');
    const preview = tile.querySelector('.preview');
    return {
      description: document.getElementById(preview.getAttribute('aria-describedby')).textContent.trim(),
      shortcuts: preview.getAttribute('aria-keyshortcuts'),
      draggable: preview.draggable,
      img: { alt: tile.querySelector('img').getAttribute('alt'), draggable: tile.querySelector('img').draggable },
      overlayHidden: tile.querySelector('canvas').getAttribute('aria-hidden'),
      removeTitle: tile.querySelector('.remove').title,
      placeholder: tile.querySelector('.caption').placeholder,
      maxLength: tile.querySelector('.caption').maxLength,
      dates: [...document.querySelectorAll('#photo-list .date')].map((d) => [d.textContent.trim(), d.title]),
    };
  });
  assert.deepEqual(first, {
    description: 'Zum Sortieren ziehen oder Alt + ← / → drücken.',
    shortcuts: 'Alt+ArrowLeft Alt+ArrowRight',
    draggable: true,
    img: { alt: '', draggable: false },
    overlayHidden: 'true',
    removeTitle: 'Foto 1 entfernen',
    placeholder: 'Bildunterschrift …',
    maxLength: 180,
    dates: [['14.12.2026', 'Aufnahmedatum'], ['Kein Datum', 'Kein Aufnahmedatum gefunden'], ['02.01.0001', 'Aufnahmedatum']],
  });

  await page.locator('#photo-list > li .preview').first().focus();
  const order = [];
  for (let i = 0; i < 4; i++) {
    order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label') ?? document.activeElement.textContent.trim()));
    await page.keyboard.press('Tab');
  }
  assert.deepEqual(order, ['Foto 1 verschieben', 'Bildunterschrift Foto 1', 'Markieren', 'Foto 1 entfernen']);

  // After a move the labels follow the new positions.
  await page.evaluate(async () => {
    const { state, move } = await import('./app.js');
    move(state.photos[2], 0);
  });
  assert.equal(await list.getByRole('listitem', { name: 'Foto 1', exact: true }).locator('.caption').inputValue(), 'C');
  assert.equal(await page.getByRole('button', { name: 'Foto 3 entfernen' }).locator('xpath=ancestor::li').locator('.caption').inputValue(), 'B');
});

test('badges count with two digits up to 99 and three from 100', async () => {
  const { page } = app;
  await loadPhotos(page, Array.from({ length: 100 }, (_, i) => `P${i + 1}`));
  const badges = await page.$$eval('#photo-list .number', (els) => els.map((e) => e.textContent));
  assert.deepEqual([badges[0], badges[8], badges[9], badges[98], badges[99]], ['01', '09', '10', '99', '100']);

  // Intake appends items and tiles itself, then renumbers.
  const count = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const item = { ...window.testItems[0], tile: null, url: '', caption: 'new' };
    state.add([item]);
    return [item.tile.querySelector('.number').textContent, document.getElementById('photo-count').textContent];
  });
  assert.deepEqual(count, ['101', '101']);
});

test('editing a caption updates the photo, sets dirty and keeps within 180 characters', async () => {
  const { page } = app;
  const cases = [
    { name: 'typed text', input: (f) => f.pressSequentially('Riss'), value: 'Riss' },
    {
      name: 'line break',
      input: async (f) => {
        await f.pressSequentially('a');
        await page.keyboard.press('Enter');
        await f.pressSequentially('b');
      },
      value: 'a\nb',
    },
    { name: 'too long', input: (f) => f.fill('x'.repeat(200)), value: 'x'.repeat(180) },
    { name: 'surrogate pair at the limit', input: (f) => f.fill('x'.repeat(179) + '😀'), value: 'x'.repeat(179) },
  ];
  for (const c of cases) {
    await loadPhotos(page, ['']);
    await settle(page);
    await c.input(page.locator('#photo-list .caption'));
    const got = await page.evaluate(() => [window.testItems[0].caption, document.querySelector('#photo-list .caption').value]);
    assert.deepEqual(got, [c.value, c.value], c.name);
    assert.equal((await flags(page)).dirty, true, `${c.name}: dirty`);
  }
});

test('near the limit the caption shows its length against 180, also when it is cut there', async () => {
  const { page } = app;
  await loadPhotos(page, ['x'.repeat(175), '']);
  await settle(page);
  const counter = (index) => page.evaluate((index) => {
    const tile = document.querySelectorAll('#photo-list > li')[index];
    const field = tile.querySelector('.caption');
    const count = tile.querySelector('.caption-count');
    const f = field.getBoundingClientRect();
    const c = count.getBoundingClientRect();
    const shown = c.height > 0;
    return {
      text: shown ? count.textContent : null,
      full: count.classList.contains('full'),
      // Right below the field, at its right end.
      placed: !shown || (c.top >= f.bottom - 1 && c.bottom <= tile.querySelector('.tools').getBoundingClientRect().top && Math.abs(c.right - f.right) < 12),
      described: field.getAttribute('aria-describedby') ? document.getElementById(field.getAttribute('aria-describedby')).textContent : null,
    };
  }, index);
  // A caption taken in near the limit shows it at once.
  assert.deepEqual(await counter(0), { text: '175/180', full: false, placed: true, described: '175/180' });
  assert.deepEqual(await counter(1), { text: null, full: false, placed: true, described: null });

  const field = page.locator('#photo-list > li').nth(1).locator('.caption');
  await field.fill('Riss '.repeat(31) + 'abcd');
  assert.equal((await counter(1)).text, null, '159 characters');
  await field.press('e');
  assert.deepEqual(await counter(1), { text: '160/180', full: false, placed: true, described: '160/180' });
  // Typed on past the limit, mid-word: the text stops at 180 and says so.
  await field.pressSequentially('Feuchtigkeitsschaden im Keller');
  assert.equal((await field.inputValue()).length, 180);
  assert.deepEqual(await counter(1), { text: '180/180', full: true, placed: true, described: '180/180' });
  if (process.env.MERKALO_SHOTS) await page.locator('#photo-list > li').nth(1).screenshot({ path: `${process.env.MERKALO_SHOTS}/caption-count.png` });
  // Taking the edit back hides it again, as the caption goes below.
  await page.locator('#photo-list > li').nth(1).locator('.preview').focus();
  await page.keyboard.press('Control+KeyZ');
  assert.equal(await field.inputValue(), '');
  assert.deepEqual(await counter(1), { text: null, full: false, placed: true, described: null });
  await page.keyboard.press('Control+Shift+KeyZ');
  assert.deepEqual(await counter(1), { text: '180/180', full: true, placed: true, described: '180/180' });
});

test('the marks overlay takes the thumbnail size when there are marks and shrinks without', async () => {
  const { page } = app;
  const marks = [{ type: 'arrow', color: 'red', x1: 0.9, y1: 0.9, x2: 0.5, y2: 0.5 }];
  await loadPhotos(page, ['marked', 'plain'], { marks: [marks, []] });
  await page.waitForFunction(() => [...document.querySelectorAll('#photo-list img')].every((i) => i.complete && i.naturalWidth));
  const overlays = await page.$$eval('#photo-list canvas', (els) => els.map((c) => [c.width, c.height, c.hidden]));
  // The fixture pictures are 120 + (index mod 6) pixels wide and 80 high.
  assert.deepEqual(overlays, [[120, 80, false], [1, 1, true]]);
});
