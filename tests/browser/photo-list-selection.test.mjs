// Selecting photos with the pointer and the keyboard, the bar above the list, one caption for the
// selected photos in its dialog and their removal as one step; the selection belongs to the
// window, not to the project.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, flags, settle } from './photo-list-fixtures.mjs';
import { openApp } from './lib/browser.mjs';
import { pressed } from './lib/waits.mjs';

const EIGHT = ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'];
const app = sharedApp({ viewport: { width: 1400, height: 1500 } });

const tile = (page, i) => page.locator('#photo-list > li').nth(i);

/**
 * The selection as the window shows it, checked for agreement: the tiles marked, their
 * checkboxes, the bar and its count. Gives the selected photos' captions in list order.
 */
async function shown(page) {
  const view = await page.evaluate(async () => {
    const { selectedPhotos } = await import('./app.js');
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    const caption = (t) => t.querySelector('.caption').value;
    return {
      model: selectedPhotos().map((item) => item.caption),
      marked: tiles.filter((t) => t.classList.contains('selected')).map(caption),
      checked: tiles.filter((t) => t.querySelector('.pick-box').checked).map(caption),
      labels: tiles.map((t) => t.querySelector('.pick-box').getAttribute('aria-label')),
      bar: !document.getElementById('selection-bar').hidden,
      count: document.getElementById('selection-count').textContent,
      instructions: getComputedStyle(document.getElementById('instructions')).display !== 'none',
    };
  });
  assert.deepEqual(view.marked, view.model, 'the marked tiles are the selected photos');
  assert.deepEqual(view.checked, view.model, 'their checkboxes are ticked, no others');
  assert.deepEqual(view.labels, view.labels.map((_, i) => `Foto ${i + 1} auswählen`));
  const n = view.model.length;
  assert.deepEqual({ bar: view.bar, count: view.count, instructions: view.instructions },
    { bar: n > 0, count: n > 0 ? `${n} ausgewählt` : '', instructions: n === 0 && view.labels.length > 0 }, `the bar for ${n}`);
  return view.model.join('');
}

/** What has the focus: a preview or a caption by its photo's caption, or an element's id. */
function focusOf(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    const of = el?.closest('#photo-list > li')?.querySelector('.caption').value;
    if (el?.classList.contains('preview')) return `preview ${of}`;
    if (el?.classList.contains('caption') && of !== undefined) return `caption ${of}`;
    return el?.id || el?.tagName;
  });
}

function notification(page) {
  return page.evaluate(() => ({
    text: document.getElementById('notification').hidden ? '' : document.getElementById('notification-text').textContent,
    undo: !document.getElementById('notification-undo').hidden,
  }));
}

/** Clicks a tile's checkbox as a user does: the pointer over the tile first, where it shows. */
async function tick(page, i, modifiers = []) {
  await tile(page, i).hover();
  await tile(page, i).locator('.pick-box').click({ modifiers });
}

test('a click selects one, Shift+click a range, Ctrl+click and the checkbox one more; the bar counts', async () => {
  const { page } = app;
  await loadPhotos(page, EIGHT);
  await settle(page);
  assert.equal(await shown(page), '');
  const steps = [
    { name: 'click', act: () => tile(page, 1).locator('.preview').click(), selected: 'B' },
    { name: 'Shift+click a range from it', act: () => tile(page, 4).locator('.preview').click({ modifiers: ['Shift'] }), selected: 'BCDE' },
    { name: 'Shift+click backwards, from the same start', act: () => tile(page, 0).locator('.preview').click({ modifiers: ['Shift'] }), selected: 'AB' },
    { name: 'Ctrl+click adds', act: () => tile(page, 3).locator('.preview').click({ modifiers: ['Control'] }), selected: 'ABD' },
    { name: 'Ctrl+click takes out', act: () => tile(page, 0).locator('.preview').click({ modifiers: ['Control'] }), selected: 'BD' },
    { name: 'the checkbox adds', act: () => tick(page, 6), selected: 'BDG' },
    { name: 'Shift on the checkbox adds the range from it', act: () => tick(page, 4, ['Shift']), selected: 'BDEFG' },
    { name: 'the checkbox takes out', act: () => tick(page, 3), selected: 'BEFG' },
    { name: 'a click on the date line selects that one alone', act: () => tile(page, 7).locator('.date').click(), selected: 'H' },
    { name: 'Ctrl+Shift+click adds a range', act: () => tile(page, 5).locator('.preview').click({ modifiers: ['Control', 'Shift'] }), selected: 'FGH' },
  ];
  for (const s of steps) {
    await s.act();
    assert.equal(await shown(page), s.selected, s.name);
  }

  // The tile's own controls keep their meaning and leave the selection as it is.
  await tile(page, 2).locator('.caption').click();
  await page.keyboard.type(' neu');
  assert.equal(await focusOf(page), 'caption C neu');
  assert.equal(await shown(page), 'FGH', 'a click into a caption');
  await tile(page, 6).locator('.remove').click();
  assert.equal(await shown(page), 'FH', 'the removed photo leaves the selection, the rest stays');
  assert.deepEqual(await notification(page), { text: 'Foto 7 entfernt.', undo: true });
  await page.locator('#notification-undo').click();
  assert.equal(await shown(page), 'FH', 'a photo put back does not clear the selection');
  assert.equal((await listed(page)).join(' '), 'A B C neu D E F G H');
});

test('Space toggles the focused tile, Ctrl+A selects all and Esc clears, outside text fields', async () => {
  const { page } = app;
  await loadPhotos(page, EIGHT.slice(0, 5));
  await tile(page, 1).locator('.preview').focus();
  await pressed(page, ' ');
  assert.equal(await shown(page), 'B');
  assert.equal((await flags(page)).announced, '1 ausgewählt', 'heard by a screen reader');
  await tile(page, 3).locator('.preview').focus();
  await pressed(page, 'Shift+ ');
  assert.equal(await shown(page), 'BCD', 'Shift+Space adds the range from the last one');
  await pressed(page, ' ');
  assert.equal(await shown(page), 'BC');

  await pressed(page, 'Control+a');
  assert.equal(await shown(page), 'ABCDE');
  assert.equal(await page.evaluate(() => String(getSelection())), '', 'no page text selected');
  assert.equal((await flags(page)).announced, '5 ausgewählt');
  await pressed(page, 'Escape');
  assert.equal(await shown(page), '');
  assert.equal((await flags(page)).announced, 'Auswahl aufgehoben.');

  // In a caption the keys are the field's: Space types, Ctrl+A selects its text, Esc does nothing here.
  await tile(page, 0).locator('.preview').click();
  await tile(page, 4).locator('.caption').click();
  await page.keyboard.press('End');
  await pressed(page, ' ');
  await pressed(page, 'Control+a');
  await pressed(page, 'Escape');
  assert.equal(await shown(page), 'A');
  const field = await page.evaluate(() => {
    const caption = /** @type {HTMLTextAreaElement} */ (document.activeElement);
    return { value: caption.value, selected: caption.value.slice(caption.selectionStart, caption.selectionEnd) };
  });
  assert.deepEqual(field, { value: 'E ', selected: 'E ' });

  // With the focus in the bar, Esc clears too, and the focus goes back to the list.
  await page.locator('#clear-selection').focus();
  await pressed(page, 'Escape');
  assert.equal(await shown(page), '');
  assert.equal(await focusOf(page), 'preview A');
  await tile(page, 2).locator('.preview').click();
  await page.locator('#clear-selection').click();
  assert.equal(await shown(page), '', '"Auswahl aufheben"');
  assert.equal(await focusOf(page), 'preview C');
});

test('the checkbox shows under the pointer, on focus and while anything is selected', async () => {
  const { page } = app;
  await loadPhotos(page, EIGHT.slice(0, 4));
  // Its fading is a transition: each look waits for the end it means.
  const shows = (i, visible) => page.waitForFunction(([i, visible]) => {
    const pick = document.querySelectorAll('#photo-list > li .pick')[i];
    return getComputedStyle(pick).opacity === (visible ? '1' : '0');
  }, [i, visible]);
  await page.mouse.move(1, 1);
  await page.evaluate(() => document.activeElement?.blur?.());
  await shows(2, false);
  await tile(page, 2).hover();
  await shows(2, true);
  await page.mouse.move(1, 1);
  await shows(2, false);
  await tile(page, 2).locator('.preview').focus();
  await shows(2, true);
  await page.evaluate(() => document.activeElement?.blur?.());
  await shows(2, false);
  await tile(page, 0).locator('.preview').click();
  await page.mouse.move(1, 1);
  await page.evaluate(() => document.activeElement?.blur?.());
  await shows(2, true);
  await shows(3, true);
});

test('the selection is not the project: moves keep it; photos taken in, "Neu" and opening clear it', async () => {
  const { page } = app;
  await loadPhotos(page, EIGHT.slice(0, 4));
  await settle(page);
  await tile(page, 0).locator('.preview').click();
  await tile(page, 2).locator('.preview').click({ modifiers: ['Control'] });
  const history = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    return { dirty: state.dirty, undo: state.canUndo() };
  });
  assert.deepEqual(history, { dirty: false, undo: false }, 'selecting is no change of the project');

  await tile(page, 0).locator('.preview').focus();
  await page.keyboard.press('Alt+ArrowRight');
  assert.equal((await listed(page)).join(''), 'BACD');
  assert.equal(await shown(page), 'AC', 'the moved photo stays selected');

  await page.evaluate(async () => {
    const app = await import('./app.js');
    const canvas = new OffscreenCanvas(60, 40);
    canvas.getContext('2d').fillRect(0, 0, 60, 40);
    const file = new File([await canvas.convertToBlob({ type: 'image/png' })], 'neu.png', { type: 'image/png' });
    await app.run('Fotos hinzufügen …', () => app.addPhotos([file]));
  });
  assert.equal(await page.evaluate(async () => (await import('./app.js')).state.photos.length), 5);
  assert.equal(await shown(page), '', 'photos taken in');

  await tile(page, 1).locator('.preview').click();
  await loadPhotos(page, ['X', 'Y']);
  assert.equal(await shown(page), '', 'another project opened');

  await tile(page, 1).locator('.preview').click();
  await settle(page);
  await page.locator('#new').click();
  await page.waitForFunction(async () => (await import('./app.js')).state.photos.length === 0);
  assert.equal(await shown(page), '', '"Neu"');
});

test('"Bildunterschrift setzen": the dialog of 3 captions them as one step, undone by its name', async () => {
  const { page } = app;
  await loadPhotos(page, EIGHT.slice(0, 5));
  await settle(page);
  await tile(page, 1).locator('.preview').click();
  await tile(page, 3).locator('.preview').click({ modifiers: ['Shift'] });
  await page.locator('#caption-selected').click();
  const dialog = page.locator('#caption-dialog');
  const look = () => page.evaluate(() => {
    const field = document.getElementById('caption-dialog-text');
    return {
      open: document.getElementById('caption-dialog').open,
      heading: document.getElementById('heading-caption-dialog').textContent,
      field: field.matches('textarea.caption') && document.activeElement === field,
      value: /** @type {HTMLTextAreaElement} */ (field).value,
      count: document.getElementById('caption-dialog-count').hidden ? '' : document.getElementById('caption-dialog-count').textContent,
    };
  });
  assert.deepEqual(await look(), { open: true, heading: 'Bildunterschrift für 3 Fotos', field: true, value: '', count: '' });

  // Typed as the caption's rules allow: no control characters, at most 180 characters.
  await page.keyboard.type('Riss im Putz');
  await page.keyboard.insertText('\u0007, Breite ca. 0,3 mm');
  assert.equal((await look()).value, 'Riss im Putz, Breite ca. 0,3 mm');
  await page.getByRole('button', { name: 'Übernehmen', exact: true }).click();
  assert.equal(await dialog.isVisible(), false);
  const CAPTION = 'Riss im Putz, Breite ca. 0,3 mm';
  assert.deepEqual(await listed(page), ['A', CAPTION, CAPTION, CAPTION, 'E']);
  assert.equal(await shown(page), CAPTION.repeat(3), 'the selection stays');
  assert.equal(await focusOf(page), 'caption-selected', 'back on the button');
  assert.equal(await page.locator('#project-undo').getAttribute('title'), 'Rückgängig: Bildunterschrift für 3 Fotos (Strg+Z)');
  assert.equal((await flags(page)).dirty, true);

  await pressed(page, 'Control+z');
  assert.deepEqual(await listed(page), ['A', 'B', 'C', 'D', 'E'], 'one step back');
  assert.deepEqual(await flags(page), { dirty: false, demo: false, announced: 'Rückgängig: Bildunterschrift für 3 Fotos.' });
  await pressed(page, 'Control+Shift+z');
  assert.deepEqual(await listed(page), ['A', CAPTION, CAPTION, CAPTION, 'E']);

  // They share the caption now: the dialog starts with it. "Abbrechen" and Esc change nothing.
  await page.locator('#caption-selected').click();
  assert.equal((await look()).value, CAPTION);
  await page.keyboard.type(' links');
  await page.getByRole('button', { name: 'Abbrechen', exact: true }).click();
  await page.locator('#caption-selected').click();
  await page.keyboard.type(' rechts');
  await pressed(page, 'Escape');
  assert.equal(await dialog.isVisible(), false);
  assert.deepEqual(await listed(page), ['A', CAPTION, CAPTION, CAPTION, 'E']);
  assert.equal(await shown(page), CAPTION.repeat(3), 'Esc closes the dialog only');

  // The limit: the field stops at 180 and says so; the captions hold the same 180.
  await page.locator('#caption-selected').click();
  await page.keyboard.press('Control+a');
  await page.keyboard.insertText('x'.repeat(200));
  assert.deepEqual(await look(), { open: true, heading: 'Bildunterschrift für 3 Fotos', field: true, value: 'x'.repeat(180), count: '180/180' });
  await page.getByRole('button', { name: 'Übernehmen', exact: true }).click();
  assert.deepEqual(await listed(page), ['A', 'x'.repeat(180), 'x'.repeat(180), 'x'.repeat(180), 'E']);

  // One photo: its own name.
  await tile(page, 4).locator('.preview').click();
  await page.locator('#caption-selected').click();
  assert.deepEqual(await look(), { open: true, heading: 'Bildunterschrift für 1 Foto', field: true, value: 'E', count: '' });
  await page.keyboard.type('-Fenster');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await pressed(page, 'Enter');
  assert.deepEqual((await listed(page)).at(-1), 'E-Fenster', '"Übernehmen" by the keyboard');
});

test('"Ausgewählte entfernen" removes them as one step; "Rückgängig" brings them all back', async () => {
  const { page } = app;
  const cases = [
    { name: 'three', pick: [1, 3, 4], order: 'AC', text: '3 Fotos entfernt.', focus: 'preview C', step: '3 Fotos entfernt' },
    { name: 'the first two', pick: [0, 1], order: 'CDE', text: '2 Fotos entfernt.', focus: 'preview C', step: '2 Fotos entfernt' },
    { name: 'all', pick: [0, 1, 2, 3, 4], order: '', text: '5 Fotos entfernt.', focus: 'add', step: '5 Fotos entfernt' },
    { name: 'one, as a single removal', pick: [1], order: 'ACDE', text: 'Foto 2 entfernt.', focus: 'preview C', step: 'Foto entfernt' },
  ];
  for (const c of cases) {
    for (const how of ['notice', 'keys']) {
      await loadPhotos(page, EIGHT.slice(0, 5));
      await settle(page);
      await tile(page, c.pick[0]).locator('.preview').click();
      for (const i of c.pick.slice(1)) await tile(page, i).locator('.preview').click({ modifiers: ['Control'] });
      await page.getByRole('button', { name: 'Ausgewählte entfernen', exact: true }).click();
      assert.equal((await listed(page)).join(''), c.order, c.name);
      assert.deepEqual(await notification(page), { text: c.text, undo: true }, c.name);
      assert.equal(await shown(page), '', `${c.name}: nothing selected is left`);
      assert.equal(await focusOf(page), c.focus, `${c.name}: focus`);
      assert.equal((await flags(page)).dirty, true);
      if (how === 'notice') await page.locator('#notification-undo').click();
      else {
        await pressed(page, 'Control+z');
        assert.equal((await flags(page)).announced, `Rückgängig: ${c.step}.`);
      }
      assert.equal((await listed(page)).join(''), 'ABCDE', `${c.name}: back by the ${how}`);
      assert.equal(await focusOf(page), `preview ${'ABCDE'[c.pick[0]]}`, `${c.name}: focus after the ${how}`);
      assert.equal((await flags(page)).dirty, false, `${c.name}: at the saved state again`);
    }
  }

  // After another step the notice's "Rückgängig" puts them back as a step of its own.
  await loadPhotos(page, EIGHT.slice(0, 5));
  await tile(page, 1).locator('.preview').click();
  await tile(page, 2).locator('.preview').click({ modifiers: ['Shift'] });
  await page.locator('#remove-selected').click();
  await tile(page, 0).locator('.caption').fill('A2');
  await page.locator('#notification-undo').click();
  assert.deepEqual(await listed(page), ['A2', 'B', 'C', 'D', 'E']);
  assert.equal(await page.locator('#project-undo').getAttribute('title'), 'Rückgängig: 2 Fotos wiederhergestellt (Strg+Z)');
});

test('the bar and the checkboxes in both themes, at 1180 and 700 px: one row, the list stays put', async (t) => {
  const BRAND = { light: 'rgb(31, 58, 95)', dark: 'rgb(223, 236, 255)' };
  const ON_BRAND = { light: 'rgb(255, 253, 248)', dark: 'rgb(22, 41, 68)' };
  const ACCENT = { light: 'rgb(224, 165, 38)', dark: 'rgb(255, 181, 71)' };
  for (const theme of ['light', 'dark']) {
    for (const [width, height] of [[1180, 780], [700, 900]]) {
      await t.test(`${theme}, ${width} px`, async () => {
        const own = await openApp({ viewport: { width, height }, colorScheme: theme });
        try {
          const { page } = own;
          await loadPhotos(page, EIGHT, { dates: ['2026-05-01'] });
          // Where the list starts in the page, whichever of page and workspace scrolls.
          const top = () => page.evaluate(() => document.querySelector('#photo-list').getBoundingClientRect().top
            + window.scrollY + document.getElementById('workspace').scrollTop);
          const before = await top();
          await tile(page, 0).locator('.preview').click();
          await tile(page, 2).locator('.preview').click({ modifiers: ['Shift'] });
          await tick(page, 4);
          await page.mouse.move(1, 1);
          // The checkboxes fade in.
          await page.waitForFunction(() => [...document.querySelectorAll('#photo-list > li .pick')]
            .every((p) => getComputedStyle(p).opacity === '1'));
          const look = await page.evaluate(() => {
            const bar = document.getElementById('selection-bar');
            const style = (el) => getComputedStyle(el);
            const picks = [...document.querySelectorAll('#photo-list > li .pick-mark')];
            return {
              scheme: style(document.documentElement).colorScheme,
              rows: Math.round(bar.getBoundingClientRect().height),
              fits: [...bar.querySelectorAll('span, button')].every((el) => {
                const box = el.getBoundingClientRect();
                const outer = bar.getBoundingClientRect();
                return box.left >= outer.left && box.right <= outer.right && el.scrollWidth <= el.clientWidth;
              }),
              bar: style(bar).backgroundColor,
              text: style(document.getElementById('selection-count')).color,
              button: style(document.getElementById('remove-selected')).color,
              ticked: style(picks[0]).backgroundColor,
              unticked: style(picks[3]).backgroundColor,
              ring: style(document.querySelector('#photo-list > li.selected')).borderColor,
            };
          });
          assert.deepEqual(look, {
            scheme: theme,
            rows: 40,
            fits: true,
            bar: BRAND[theme],
            text: ON_BRAND[theme],
            button: ON_BRAND[theme],
            ticked: 'rgb(255, 194, 86)',
            unticked: 'rgba(22, 41, 68, 0.62)',
            ring: ACCENT[theme],
          });
          assert.ok(Math.abs((await top()) - before) < 1, 'the bar takes the instructions line\'s place');
          await page.screenshot({ path: `/tmp/selection-${theme}-${width}.png` });
          await page.locator('#caption-selected').click();
          await page.keyboard.type('Riss im Putz, Breite ca. 0,3 mm');
          await page.screenshot({ path: `/tmp/selection-dialog-${theme}-${width}.png` });
          assert.deepEqual(own.errors, []);
        } finally {
          await own.close();
        }
      });
    }
  }
});
