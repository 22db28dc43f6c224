// Text blocks: the dialog that keeps them (by keyboard and pointer), their file, and the list that
// Ctrl+Space opens under any caption field, in both themes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { sharedApp, loadPhotos } from './photo-list-fixtures.mjs';

const KEY = 'MerkaloBilder:textbausteine';
const app = sharedApp();

/** The dialog as the user sees it, and what the store holds. */
function dialogView(page) {
  return page.evaluate((key) => ({
    open: document.getElementById('text-blocks-dialog').open,
    rows: [...document.querySelectorAll('#text-block-list .text-block-text')].map((f) => f.value),
    names: [...document.querySelectorAll('#text-block-list .text-block-text')].map((f) => f.getAttribute('aria-label')),
    note: document.getElementById('text-blocks-note').textContent,
    count: document.getElementById('text-blocks-count').textContent,
    focused: document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.id,
    stored: JSON.parse(localStorage.getItem(key) ?? 'null'),
  }), KEY);
}

/** Opens the dialog from the list header with a click, with `blocks` kept before. */
async function openDialog(page, blocks) {
  await page.evaluate(([key, blocks]) => localStorage.setItem(key, JSON.stringify(blocks)), [KEY, blocks]);
  await page.reload();
  await page.click('#text-blocks');
  await page.waitForFunction(() => document.getElementById('text-blocks-dialog').open);
}

/** Types a new block and adds it with Enter or the button. */
async function addBlock(page, text, how) {
  await page.fill('#text-block-new', '');
  await page.locator('#text-block-new').pressSequentially(text);
  if (how === 'Enter') await page.keyboard.press('Enter');
  else await page.click('#text-block-add');
}

test('the dialog adds, edits, reorders and deletes blocks, each kept at once and after a reload', async () => {
  const { page } = app;
  await openDialog(page, []);
  let view = await dialogView(page);
  assert.equal(view.focused, 'text-block-new');
  assert.equal(view.count, '0 von 500');
  assert.ok(await page.isDisabled('#text-blocks-save'), 'nothing to save');

  await addBlock(page, 'Riss im Putz, Breite ca. 0,3 mm', 'Enter');
  await addBlock(page, '  Fuge offen  ', 'click');
  await addBlock(page, 'Abplatzung am Sockel', 'Enter');
  view = await dialogView(page);
  assert.deepEqual(view.rows, ['Riss im Putz, Breite ca. 0,3 mm', 'Fuge offen', 'Abplatzung am Sockel']);
  assert.deepEqual(view.stored, view.rows);
  assert.equal(view.note, 'Textbaustein „Abplatzung am Sockel“ hinzugefügt.');
  assert.equal(view.count, '3 von 500');
  assert.equal(view.focused, 'text-block-new');

  // Refused: a duplicate and a blank line; the list stays.
  for (const [text, note] of [['Fuge offen', 'Diesen Textbaustein gibt es schon.'], ['   ', 'Ein Textbaustein ist eine Zeile mit höchstens 180 Zeichen.']]) {
    await addBlock(page, text, 'Enter');
    view = await dialogView(page);
    assert.equal(view.note, note);
    assert.equal(view.stored.length, 3);
  }

  // Edit by keyboard: the new text is kept on Enter; an edit into a duplicate is put back.
  await page.fill('[aria-label="Textbaustein 2"]', 'Fuge offen, ca. 2 mm ');
  await page.keyboard.press('Enter');
  view = await dialogView(page);
  assert.equal(view.focused, 'Textbaustein 2');
  assert.equal(view.rows[1], 'Fuge offen, ca. 2 mm');
  // An edit left with Tab is kept too, and the focus goes on to the row's next control.
  await page.fill('[aria-label="Textbaustein 1"]', 'Riss im Putz, Breite ca. 0,4 mm');
  await page.keyboard.press('Tab');
  view = await dialogView(page);
  assert.equal(view.focused, 'Textbaustein 1 nach unten');
  assert.equal(view.stored[0], 'Riss im Putz, Breite ca. 0,4 mm');
  await page.fill('[aria-label="Textbaustein 1"]', 'Riss im Putz, Breite ca. 0,3 mm');
  await page.keyboard.press('Enter');
  await page.fill('[aria-label="Textbaustein 3"]', 'Fuge offen, ca. 2 mm');
  await page.keyboard.press('Enter');
  view = await dialogView(page);
  assert.deepEqual(view.stored, ['Riss im Putz, Breite ca. 0,3 mm', 'Fuge offen, ca. 2 mm', 'Abplatzung am Sockel']);
  assert.deepEqual(view.rows, view.stored);
  assert.equal(view.note, 'Diesen Textbaustein gibt es schon.');

  // Reorder: Alt+Up in a row's text, then the down button by pointer; the focus follows the row.
  await page.focus('[aria-label="Textbaustein 3"]');
  await page.keyboard.press('Alt+ArrowUp');
  view = await dialogView(page);
  assert.deepEqual(view.stored, ['Riss im Putz, Breite ca. 0,3 mm', 'Abplatzung am Sockel', 'Fuge offen, ca. 2 mm']);
  assert.equal(view.focused, 'Textbaustein 2');
  await page.click('[aria-label="Textbaustein 1 nach unten"]');
  view = await dialogView(page);
  assert.deepEqual(view.stored, ['Abplatzung am Sockel', 'Riss im Putz, Breite ca. 0,3 mm', 'Fuge offen, ca. 2 mm']);
  assert.equal(view.focused, 'Textbaustein 2 nach unten');
  assert.ok(await page.isDisabled('[aria-label="Textbaustein 1 nach oben"]'));
  assert.ok(await page.isDisabled('[aria-label="Textbaustein 3 nach unten"]'));

  // Delete: the focus goes to the row that took its place.
  await page.click('[aria-label="Textbaustein 2 löschen"]');
  view = await dialogView(page);
  assert.deepEqual(view.stored, ['Abplatzung am Sockel', 'Fuge offen, ca. 2 mm']);
  assert.equal(view.focused, 'Textbaustein 2');
  assert.equal(view.note, 'Textbaustein „Riss im Putz, Breite ca. 0,3 mm“ gelöscht.');

  // Esc closes; the blocks are the user's, not the project's: nothing of the project changed.
  await page.keyboard.press('Escape');
  assert.equal((await dialogView(page)).open, false);
  assert.equal(await page.evaluate(async () => (await import('./app.js')).state.dirty), false);
  await page.reload();
  await page.click('#text-blocks');
  assert.deepEqual((await dialogView(page)).rows, ['Abplatzung am Sockel', 'Fuge offen, ca. 2 mm']);
  await page.keyboard.press('Escape');
});

test('a damaged kept list shows as empty and is replaced by the next change; a store that refuses is said', async () => {
  const { page } = app;
  await page.evaluate((key) => localStorage.setItem(key, '["A", "A"]'), KEY);
  await page.reload();
  await page.click('#text-blocks');
  assert.deepEqual((await dialogView(page)).rows, []);
  await addBlock(page, 'Neu', 'Enter');
  assert.deepEqual((await dialogView(page)).stored, ['Neu']);

  // A full store: the block stays for this window, and the dialog says it is not kept.
  await page.evaluate(() => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await addBlock(page, 'Nicht gemerkt', 'Enter');
  const view = await dialogView(page);
  assert.deepEqual(view.rows, ['Neu', 'Nicht gemerkt']);
  assert.deepEqual(view.stored, ['Neu']);
  assert.equal(view.note, 'Lokales Merken ist nicht möglich. Speichern Sie die Textbausteine in eine Datei.');
  await page.keyboard.press('Escape');
  await page.reload();
});

test('loading a text file adds its new lines and says how many; saving writes one block per line', async () => {
  const { page } = app;
  await openDialog(page, ['Riss im Putz', 'Fuge offen']);
  const lines = '\ufeffFuge offen\r\n\r\nAbplatzung am Sockel\r\nRiss im Putz\r\nFeuchte\u0007Wand\r\nNässe im Keller\r\n' + 'x'.repeat(181) + '\n';
  await page.setInputFiles('#text-block-file', { name: 'bausteine.txt', mimeType: 'text/plain', buffer: Buffer.from(lines, 'utf8') });
  await page.waitForFunction(() => document.getElementById('text-blocks-note').textContent !== '');
  let view = await dialogView(page);
  assert.equal(view.note, '2 Textbausteine hinzugefügt. 2 doppelte übersprungen. 2 ungültige Zeilen übersprungen.');
  assert.deepEqual(view.stored, ['Riss im Putz', 'Fuge offen', 'Abplatzung am Sockel', 'Nässe im Keller']);
  assert.deepEqual(view.rows, view.stored);

  // A file that is not UTF-8 text leaves the list as it was.
  for (const [buffer, note] of [
    [Buffer.from([0x52, 0x69, 0xdf, 0x0a]), 'Die Datei ist keine UTF-8-Textdatei.'],
    [Buffer.from('A\u0000B\n'), 'Die Datei ist keine UTF-8-Textdatei.'],
    [Buffer.alloc(1048577, 0x61), 'Die Datei ist zu groß für Textbausteine (höchstens 1 MiB).'],
  ]) {
    await page.evaluate(() => { document.getElementById('text-blocks-note').textContent = ''; });
    await page.setInputFiles('#text-block-file', { name: 'x.txt', mimeType: 'text/plain', buffer });
    await page.waitForFunction(() => document.getElementById('text-blocks-note').textContent !== '');
    view = await dialogView(page);
    assert.equal(view.note, note);
    assert.equal(view.stored.length, 4);
  }

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#text-blocks-save')]);
  assert.equal(download.suggestedFilename(), 'Textbausteine.txt');
  const saved = await readFile(await download.path(), 'utf8');
  assert.equal(saved, 'Riss im Putz\nFuge offen\nAbplatzung am Sockel\nNässe im Keller\n');
  await page.waitForFunction(() => document.getElementById('text-blocks-note').textContent === 'Download gestartet.');
  await page.keyboard.press('Escape');
});

/** The list under the focused caption as the user and a screen reader meet it. */
function listView(page) {
  return page.evaluate(async () => {
    const { state } = await import('./app.js');
    const field = document.activeElement;
    const popup = document.getElementById('text-block-popup');
    const shown = Boolean(popup && !popup.hidden);
    const listbox = popup?.querySelector('[role="listbox"]');
    const active = field.getAttribute('aria-activedescendant');
    const f = field.getBoundingClientRect();
    const p = popup?.getBoundingClientRect();
    return {
      shown,
      options: shown ? [...listbox.querySelectorAll('[role="option"]')].map((o) => o.textContent) : [],
      chosen: active ? document.getElementById(active)?.textContent : null,
      selected: shown ? [...listbox.querySelectorAll('[aria-selected="true"]')].map((o) => o.textContent) : [],
      role: field.getAttribute('role'),
      expanded: field.getAttribute('aria-expanded'),
      controls: field.getAttribute('aria-controls') === listbox?.id && listbox?.getAttribute('aria-label') === 'Textbausteine',
      under: shown ? p.top >= f.bottom && p.top - f.bottom < 12 : null,
      note: popup?.querySelector('[role="status"]')?.textContent ?? '',
      value: field.value,
      caret: field.selectionEnd,
      captions: state.photos.map((p) => p.caption),
      background: shown ? getComputedStyle(popup).backgroundColor : null,
    };
  });
}

const BLOCKS = ['Riss im Putz, Breite ca. 0,3 mm', 'Putzschaden am Sockel', 'Fuge offen', 'Abriss der Wand'];
const CARD = { light: 'rgb(255, 253, 248)', dark: 'rgb(28, 43, 64)' };

for (const theme of ['light', 'dark']) {
  test(`Ctrl+Space in a caption lists the blocks fitting the word before the caret; Enter puts one in its place (${theme})`, async () => {
    const { page } = app;
    await page.evaluate(([key, blocks, theme]) => {
      localStorage.setItem(key, JSON.stringify(blocks));
      localStorage.setItem('MerkaloBilder:design', theme);
    }, [KEY, BLOCKS, theme]);
    await page.reload();
    await loadPhotos(page, ['', 'Nordseite: ', 'Dritte']);
    const field = page.getByRole('textbox', { name: 'Bildunterschrift Foto 2' });
    await field.click();
    await page.keyboard.press('End');
    await page.keyboard.type('pu');
    await page.keyboard.press('Control+Space');
    let view = await listView(page);
    assert.deepEqual(view.options, ['Riss im Putz, Breite ca. 0,3 mm', 'Putzschaden am Sockel']);
    assert.equal(view.chosen, 'Riss im Putz, Breite ca. 0,3 mm');
    assert.deepEqual(view.selected, [view.chosen]);
    assert.equal(view.role, 'combobox');
    assert.equal(view.expanded, 'true');
    assert.ok(view.controls, 'the field controls the listbox "Textbausteine"');
    assert.ok(view.under, 'the list lies right under the field');
    assert.equal(view.background, CARD[theme]);

    // Typing narrows the list; arrows choose, wrapping round.
    await page.keyboard.type('tzs');
    assert.deepEqual((await listView(page)).options, ['Putzschaden am Sockel']);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowDown');
    assert.equal((await listView(page)).chosen, 'Putzschaden am Sockel');
    await page.keyboard.press('ArrowDown');
    assert.equal((await listView(page)).chosen, 'Riss im Putz, Breite ca. 0,3 mm');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    view = await listView(page);
    assert.equal(view.shown, false);
    assert.equal(view.role, null);
    assert.equal(view.expanded, null);
    assert.equal(view.value, 'Nordseite: Putzschaden am Sockel');
    assert.equal(view.caret, view.value.length);
    assert.deepEqual(view.captions, ['', 'Nordseite: Putzschaden am Sockel', 'Dritte']);

    // In the middle of a text, with no word before the caret: all blocks, inserted at the caret.
    await page.keyboard.press('Home');
    await page.keyboard.press('Control+Space');
    view = await listView(page);
    assert.deepEqual(view.options, BLOCKS);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    view = await listView(page);
    assert.equal(view.value, 'Abriss der WandNordseite: Putzschaden am Sockel');
    assert.equal(view.caret, 'Abriss der Wand'.length);

    // Esc closes the list only; the text stays as it was.
    await page.keyboard.press('Control+Space');
    await page.keyboard.press('Escape');
    view = await listView(page);
    assert.equal(view.shown, false);
    assert.equal(view.value, 'Abriss der WandNordseite: Putzschaden am Sockel');

    // Undo takes the insertions back with the caption's other edits.
    await page.evaluate(async () => { (await import('./app.js')).state.undo(); });
    assert.deepEqual((await listView(page)).captions, ['', 'Nordseite: ', 'Dritte']);
  });
}

test('a word that fits no block, no blocks at all, a caption that would grow too long', async () => {
  const { page } = app;
  await page.evaluate((key) => localStorage.setItem(key, JSON.stringify(['Fuge offen'])), KEY);
  await page.reload();
  await loadPhotos(page, ['x'.repeat(175), '']);
  await page.getByRole('textbox', { name: 'Bildunterschrift Foto 2' }).click();
  await page.keyboard.type('zz');
  await page.keyboard.press('Control+Space');
  let view = await listView(page);
  assert.deepEqual(view.options, []);
  assert.equal(view.note, 'Kein passender Textbaustein.');
  // Enter without a chosen block is the field's own line break.
  await page.keyboard.press('Enter');
  assert.equal((await listView(page)).value, 'zz\n');

  const first = page.getByRole('textbox', { name: 'Bildunterschrift Foto 1' });
  await first.click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' ');
  await page.keyboard.press('Control+Space');
  await page.keyboard.press('Enter');
  view = await listView(page);
  assert.equal(view.note, 'Passt nicht: Die Bildunterschrift hätte mehr als 180 Zeichen.');
  assert.equal(view.value, 'x'.repeat(175) + ' ');
  await page.keyboard.press('Escape');

  await page.evaluate((key) => localStorage.removeItem(key), KEY);
  await page.reload();
  await loadPhotos(page, ['']);
  await page.getByRole('textbox', { name: 'Bildunterschrift Foto 1' }).click();
  await page.keyboard.press('Control+Space');
  assert.equal((await listView(page)).note, 'Noch keine Textbausteine. Legen Sie sie über „Textbausteine“ an.');
  // Leaving the field closes the list.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.getElementById('text-block-popup').hidden), true);
});

test('a caption field made later, inside a modal dialog, gets the list above its backdrop; Esc leaves the dialog open', async () => {
  const { page } = app;
  await page.evaluate((key) => localStorage.setItem(key, JSON.stringify(['Fuge offen', 'Riss im Putz'])), KEY);
  await page.reload();
  await page.evaluate(() => {
    const box = document.createElement('dialog');
    box.id = 'later';
    box.innerHTML = '<textarea class="caption" aria-label="Bildunterschrift"></textarea><input type="text" id="plain">';
    document.body.append(box);
    box.showModal();
    box.querySelector('textarea').focus();
  });
  await page.keyboard.type('ri');
  await page.keyboard.press('Control+Space');
  const view = await listView(page);
  assert.deepEqual(view.options, ['Riss im Putz']);
  const top = await page.evaluate(() => {
    const popup = document.getElementById('text-block-popup');
    const r = popup.getBoundingClientRect();
    return popup.closest('dialog')?.id === 'later' && document.elementFromPoint(r.left + 10, r.bottom - 10)?.closest('#text-block-popup') === popup;
  });
  assert.ok(top, 'the list lies in the dialog, visible and not under the backdrop');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('later').open), true);
  await page.keyboard.press('Control+Space');
  await page.keyboard.press('Enter');
  assert.equal((await listView(page)).value, 'Riss im Putz');
  // Other text fields get no list.
  await page.focus('#plain');
  await page.keyboard.press('Control+Space');
  assert.equal(await page.evaluate(() => document.getElementById('text-block-popup').hidden), true);
  await page.evaluate(() => document.getElementById('later').remove());
});

test('in a narrow window the page scrolls to make room for the list under the field', async () => {
  const { page } = app;
  await page.setViewportSize({ width: 700, height: 780 });
  try {
    await page.evaluate(([key, blocks]) => localStorage.setItem(key, JSON.stringify(blocks)), [KEY, [...BLOCKS, 'Fünf', 'Sechs', 'Sieben']]);
    await page.reload();
    await loadPhotos(page, ['', '', '', '']);
    await page.getByRole('textbox', { name: 'Bildunterschrift Foto 2' }).click();
    await page.keyboard.press('Control+Space');
    const view = await listView(page);
    assert.equal(view.options.length, 7);
    assert.ok(view.under, 'the list lies right under the field');
    assert.ok(await page.evaluate(() => document.getElementById('text-block-popup').getBoundingClientRect().bottom <= innerHeight));
    await page.keyboard.press('Escape');
  } finally {
    await page.setViewportSize({ width: 1180, height: 780 });
  }
});
