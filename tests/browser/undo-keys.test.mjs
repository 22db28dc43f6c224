// Undo and redo of the whole project from the keyboard: the views follow the model back and
// forth, text fields keep their own undo, and nothing happens behind a dialog or a task.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, listed, flags, settle } from './photo-list-fixtures.mjs';
import { loadPictures, openOn, drag } from './editor-fixtures.mjs';

const FIVE = ['A', 'B', 'C', 'D', 'E'];
const app = sharedApp({ viewport: { width: 1400, height: 1500 } });

const undo = (page) => page.keyboard.press('Control+z');
const redo = (page) => page.keyboard.press('Control+Shift+z');

/** The focus: a preview by its photo's caption, or an element's id or tag. */
function focusOf(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (el?.classList.contains('preview')) return `preview ${el.closest('li').querySelector('.caption').value}`;
    return el?.id || el?.tagName;
  });
}

function counters(page) {
  return page.evaluate(() => ({
    count: document.getElementById('photo-count').textContent,
    empty: !document.getElementById('empty').hidden,
    pdf: !document.getElementById('pdf').disabled,
    estimate: document.getElementById('page-estimate').textContent,
  }));
}

test('a move, a removal and a batch go back and forth; tiles, numbers and counters follow', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await settle(page);
  const preview = (i) => page.locator('#photo-list > li').nth(i).locator('.preview');

  await preview(0).focus();
  await page.keyboard.press('Alt+ArrowRight');
  assert.equal((await listed(page)).join(''), 'BACDE');
  await undo(page);
  assert.equal((await listed(page)).join(''), 'ABCDE');
  assert.equal(await focusOf(page), 'preview A');
  assert.deepEqual(await flags(page), { dirty: false, demo: false, announced: 'Rückgängig: Foto verschoben.' });
  await redo(page);
  assert.equal((await listed(page)).join(''), 'BACDE');
  assert.deepEqual(await flags(page), { dirty: true, demo: false, announced: 'Wiederholt: Foto verschoben.' });
  await undo(page);
  await page.keyboard.press('Control+y');
  assert.equal((await listed(page)).join(''), 'BACDE', 'Ctrl+Y redoes too');

  // The removal: the same history as the notice's "Rückgängig".
  await page.locator('#photo-list > li').nth(1).locator('.remove').click();
  assert.equal((await listed(page)).join(''), 'BCDE');
  await undo(page);
  assert.equal((await listed(page)).join(''), 'BACDE');
  assert.equal(await focusOf(page), 'preview A');
  assert.equal((await flags(page)).announced, 'Rückgängig: Foto entfernt.');
  const noticeShown = () => page.evaluate(() => !document.getElementById('notification').hidden);
  assert.equal(await noticeShown(), false, 'the history took over from the notice');
  await redo(page);
  assert.equal((await listed(page)).join(''), 'BCDE');
  assert.equal(await focusOf(page), 'preview C');
  await page.locator('#photo-list > li').nth(0).locator('.remove').click();
  assert.equal((await listed(page)).join(''), 'CDE');
  await page.locator('#notification-undo').click();
  assert.equal((await listed(page)).join(''), 'BCDE', 'the notice undoes its removal');
  await redo(page);
  assert.equal((await listed(page)).join(''), 'CDE', 'as a step of the history');
  await undo(page);
  await undo(page);
  assert.equal((await listed(page)).join(''), 'BACDE');

  // Photos added in one batch leave and come back together; the counters follow.
  await loadPhotos(page, ['A']);
  await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const batch = {};
    for (const caption of ['X', 'Y']) state.add([{ ...window.testItems[0], tile: null, url: '', caption }], batch);
  });
  assert.deepEqual(await counters(page), { count: '3', empty: false, pdf: true, estimate: 'A4 · 1 Seite' });
  await page.locator('#add').focus();
  await undo(page);
  assert.equal((await listed(page)).join(''), 'A');
  assert.equal((await flags(page)).announced, 'Rückgängig: 2 Fotos hinzugefügt.');
  await undo(page);
  assert.equal((await flags(page)).announced, 'Nichts rückgängig zu machen.', 'the swap-in started a new history');
  await page.locator('#photo-list .remove').click();
  assert.deepEqual(await counters(page), { count: '0', empty: true, pdf: false, estimate: 'A4' });
  assert.equal(await focusOf(page), 'add');
  await undo(page);
  assert.deepEqual(await counters(page), { count: '1', empty: false, pdf: true, estimate: 'A4 · 1 Seite' });
  assert.equal(await focusOf(page), 'preview A');
});

test('a caption visit is one step and touches only its own tile; in the field Ctrl+Z is the field\'s', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await settle(page);
  const tile = () => page.locator('#photo-list > li').nth(1);
  await page.evaluate(() => {
    window.tilesBefore = [...document.querySelectorAll('#photo-list > li')];
    window.urlsBefore = window.testItems.map((p) => p.url);
  });
  const untouched = () => page.evaluate(() => {
    const tiles = [...document.querySelectorAll('#photo-list > li')];
    return tiles.every((t, i) => t === window.tilesBefore[i]) && window.testItems.every((p, i) => p.url === window.urlsBefore[i]);
  });

  await tile().locator('.caption').click();
  await page.keyboard.type('Riss');
  await page.keyboard.press('Tab'); // to "Markieren"
  assert.equal(await tile().locator('.caption').inputValue(), 'BRiss');
  await undo(page);
  assert.equal(await tile().locator('.caption').inputValue(), 'B', 'four keys, one step');
  assert.equal(await focusOf(page), 'preview B');
  assert.deepEqual(await flags(page), { dirty: false, demo: false, announced: 'Rückgängig: Bildunterschrift geändert.' });
  assert.equal(await untouched(), true, 'no tile rebuilt');
  await redo(page);
  assert.equal(await tile().locator('.caption').inputValue(), 'BRiss');
  assert.equal(await untouched(), true);

  // Inside the field the keys belong to the field: the project's last step stays.
  await tile().locator('.caption').click();
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  await undo(page);
  const inField = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    return { field: document.querySelectorAll('#photo-list .caption')[1].value, model: state.photos[1].caption };
  });
  assert.deepEqual(inField, { field: 'BRiss', model: 'BRiss' }, 'the typed "!" undone by the field, the model following');
  assert.equal(await focusOf(page), 'TEXTAREA');
  assert.equal((await flags(page)).announced, 'Wiederholt: Bildunterschrift geändert.', 'the project undid nothing');
});

test('marks, options and a project data field go back and forth with their views', async () => {
  const { page } = app;
  await loadPictures(page, [[800, 600], [640, 480], [640, 480]]);
  await settle(page);
  const overlay = () => page.evaluate(() => !document.querySelector('#photo-list canvas.marks').hidden);

  await openOn(page, 0);
  await drag(page, [0.1, 0.1], [0.5, 0.5]);
  await page.click('#apply');
  await page.waitForFunction(() => !document.querySelector('#photo-list canvas.marks').hidden);
  await page.locator('#photo-list .preview').first().focus();
  await undo(page);
  assert.equal(await overlay(), false, 'the overlay follows the undone marks');
  assert.equal((await flags(page)).announced, 'Rückgängig: Markierungen übernommen.');
  await redo(page);
  assert.equal(await overlay(), true);

  // Inside the marking editor Ctrl+Z takes back the editor's last mark, not a project step.
  await openOn(page, 0);
  await undo(page);
  const inEditor = await page.evaluate(async () => {
    const app = await import('./app.js');
    return { working: app.editorState.marks.length, applied: app.state.photos[0].marks.length };
  });
  assert.deepEqual(inEditor, { working: 0, applied: 1 });
  await page.click('#cancel-editor');
  assert.equal(await overlay(), true);

  await page.locator('.segment', { hasText: '2' }).click();
  assert.equal(await page.locator('#page-estimate').textContent(), 'A4 · 2 Seiten');
  await page.locator('#quality').selectOption('high');
  await page.locator('#quality').focus();
  await undo(page);
  assert.equal(await page.locator('#quality').inputValue(), 'standard');
  assert.equal((await flags(page)).announced, 'Rückgängig: Qualität geändert.');
  await undo(page);
  assert.equal(await page.locator('#page-estimate').textContent(), 'A4 · 1 Seite');
  assert.equal(await page.locator('input[name="per-page"][value="4"]').isChecked(), true);
  assert.equal(await focusOf(page), 'per-page-4', 'the switch has the focus');
  assert.equal((await flags(page)).announced, 'Rückgängig: Fotos pro Seite geändert.');

  await page.locator('#location').click();
  await page.keyboard.type('Bergstraße');
  await page.locator('#photo-list .preview').first().focus();
  assert.equal(await page.locator('#location').getAttribute('title'), 'Bergstraße');
  await undo(page);
  assert.equal(await page.locator('#location').inputValue(), '');
  assert.equal(await page.locator('#location').getAttribute('title'), null, 'the tooltip follows');
  assert.equal((await flags(page)).announced, 'Rückgängig: Ort geändert.');
  await redo(page);
  assert.equal(await page.locator('#location').inputValue(), 'Bergstraße');
  const header = await page.evaluate(async () => (await import('./app.js')).header().location);
  assert.equal(header, 'Bergstraße');
});

test('nothing is undone behind a modal dialog or while a task runs', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await page.locator('#photo-list > li').nth(0).locator('.preview').focus();
  await page.keyboard.press('Alt+ArrowRight');
  await page.getByRole('button', { name: 'Über MerkaloBilder' }).click();
  await undo(page);
  await page.keyboard.press('Escape');
  assert.equal((await listed(page)).join(''), 'BACDE', 'not behind the about dialog');
  await page.evaluate(async () => {
    const m = await import('./app.js');
    window.release = null;
    window.task = m.run('Fotos hinzufügen …', () => new Promise((r) => (window.release = r)));
  });
  await undo(page);
  assert.equal(await page.evaluate(async () => (await import('./app.js')).undoProject()), false);
  await page.evaluate(() => {
    window.release();
    return window.task;
  });
  assert.equal((await listed(page)).join(''), 'BACDE', 'not during a task');
  await page.locator('#photo-list > li').nth(0).locator('.preview').focus();
  await undo(page);
  assert.equal((await listed(page)).join(''), 'ABCDE', 'afterwards it works');
});

/** The header's two buttons: enabled and tooltip. */
function historyButtons(page) {
  return page.evaluate(() => {
    const get = (id) => {
      const button = /** @type {HTMLButtonElement} */ (document.getElementById(id));
      return { enabled: !button.disabled, title: button.title };
    };
    return { undo: get('project-undo'), redo: get('project-redo') };
  });
}

test('the header\'s buttons follow the history, name the step and the key, and undo and redo', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  assert.deepEqual(await historyButtons(page), {
    undo: { enabled: false, title: 'Rückgängig (Strg+Z)' },
    redo: { enabled: false, title: 'Wiederholen (Strg+Umschalt+Z)' },
  }, 'nothing to take back or do again in a project just loaded');

  await page.locator('#photo-list > li').nth(0).locator('.preview').focus();
  await page.keyboard.press('Alt+ArrowRight');
  assert.deepEqual(await historyButtons(page), {
    undo: { enabled: true, title: 'Rückgängig: Foto verschoben (Strg+Z)' },
    redo: { enabled: false, title: 'Wiederholen (Strg+Umschalt+Z)' },
  });

  await page.getByRole('button', { name: 'Rückgängig', exact: true }).click();
  assert.equal((await listed(page)).join(''), 'ABCDE');
  assert.deepEqual(await flags(page), { dirty: false, demo: false, announced: 'Rückgängig: Foto verschoben.' });
  assert.deepEqual(await historyButtons(page), {
    undo: { enabled: false, title: 'Rückgängig (Strg+Z)' },
    redo: { enabled: true, title: 'Wiederholen: Foto verschoben (Strg+Umschalt+Z)' },
  });

  await page.getByRole('button', { name: 'Wiederholen', exact: true }).click();
  assert.equal((await listed(page)).join(''), 'BACDE');
  assert.deepEqual(await flags(page), { dirty: true, demo: false, announced: 'Wiederholt: Foto verschoben.' });

  // A second kind of step on top: the tooltip names the newest; redoing is gone with the new step.
  await page.locator('#photo-list > li').nth(0).locator('.remove').click();
  assert.deepEqual(await historyButtons(page), {
    undo: { enabled: true, title: 'Rückgängig: Foto entfernt (Strg+Z)' },
    redo: { enabled: false, title: 'Wiederholen (Strg+Umschalt+Z)' },
  });
  await page.locator('#project-undo').click();
  await page.locator('#project-undo').click();
  assert.equal((await listed(page)).join(''), 'ABCDE');
  assert.equal((await historyButtons(page)).redo.title, 'Wiederholen: Foto verschoben (Strg+Umschalt+Z)',
    'the step redo would do first');

  // A whole new project starts a new history.
  await loadPhotos(page, FIVE);
  assert.deepEqual(await historyButtons(page), {
    undo: { enabled: false, title: 'Rückgängig (Strg+Z)' },
    redo: { enabled: false, title: 'Wiederholen (Strg+Umschalt+Z)' },
  });
});

/** Clicks the button `id` while a task holds the window, then lets the task end. */
async function clickDuringTask(page, id) {
  await page.evaluate(async (id) => {
    const m = await import('./app.js');
    window.release = null;
    window.task = m.run('Fotos hinzufügen …', () => new Promise((r) => (window.release = r)));
    document.getElementById(id).click();
  }, id);
  await page.evaluate(() => {
    window.release();
    return window.task;
  });
}

test('the header\'s buttons do nothing behind a modal dialog or while a task runs', async () => {
  const { page } = app;
  await loadPhotos(page, FIVE);
  await page.locator('#photo-list > li').nth(0).locator('.preview').focus();
  await page.keyboard.press('Alt+ArrowRight');
  await page.getByRole('button', { name: 'Über MerkaloBilder' }).click();
  // The dialog makes the header inert: a real click cannot reach the button, nor does one sent to it.
  await page.evaluate(() => document.getElementById('project-undo').click());
  await page.keyboard.press('Escape');
  assert.equal((await listed(page)).join(''), 'BACDE', 'not behind the about dialog');
  await clickDuringTask(page, 'project-undo');
  assert.equal((await listed(page)).join(''), 'BACDE', 'not during a task');
  await page.locator('#project-undo').click();
  assert.equal((await listed(page)).join(''), 'ABCDE', 'afterwards it works');
  await page.locator('#project-redo').click();
  await page.evaluate(async () => (await import('./app.js')).state.undo());
  await clickDuringTask(page, 'project-redo');
  assert.equal((await listed(page)).join(''), 'ABCDE', 'no redo during a task either');
});
