// The dialog "Pläne" with real clicks and keys: a plan chosen in the file chooser, positions set
// by pointer and keyboard, numbers that follow the photos, "Übernehmen" as one step and
// "Abbrechen" with nothing changed, the limit of plans, the name's rules and the tile's tooltip.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedApp, loadPhotos, flags } from './photo-list-fixtures.mjs';
import { pressed } from './lib/waits.mjs';
import { makePdf } from '../fixtures/plan-pdfs.mjs';

const app = sharedApp({ viewport: { width: 1180, height: 780 } });

const FULL = 'Höchstens 10 Pläne je Projekt. Entfernen Sie zuerst einen Plan.';

/**
 * A plan picture made in the page: a light floor plan `width` × `height` as PNG bytes.
 * @returns {Promise<Buffer>}
 */
async function planPng(page, width, height) {
  const base64 = await page.evaluate(async ({ width, height }) => {
    const canvas = new OffscreenCanvas(width, height);
    const g = canvas.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, width, height);
    g.strokeStyle = '#222';
    g.lineWidth = 8;
    g.strokeRect(20, 20, width - 40, height - 40);
    g.beginPath();
    g.moveTo(width / 2, 20);
    g.lineTo(width / 2, height - 20);
    g.stroke();
    const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, { width, height });
  return Buffer.from(base64, 'base64');
}

async function openPlans(page) {
  await page.getByRole('button', { name: 'Pläne', exact: true }).click();
  await page.waitForFunction(() => document.getElementById('plans').open);
}

/** "Plan hinzufügen …", answered in the page's file chooser with `name`. */
async function addPlan(page, name, width = 800, height = 500) {
  const png = await planPng(page, width, height);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Plan hinzufügen …' }).click();
  await (await chooser).setFiles({ name, mimeType: 'image/png', buffer: png });
  await page.waitForFunction(() => !document.getElementById('plan-stage').hidden && !document.getElementById('add-plan').disabled);
}

const cancel = (page) => page.locator('#cancel-plans').click();

/** A new project of these photos, with no dialog left open by a test before. */
async function fresh(page, captions) {
  await page.evaluate(() => {
    for (const dialog of document.querySelectorAll('dialog[open]')) dialog.close();
  });
  await loadPhotos(page, captions);
}

const option = (page, n) => page.getByRole('listbox', { name: 'Fotos' }).getByRole('option').nth(n - 1);

/** The plan on screen: its box and a point at fractions of it. */
async function planAt(page, name) {
  const box = await page.getByRole('application', { name: `Plan ${name}` }).boundingBox();
  assert.ok(box, `the plan "${name}" is shown`);
  return (fx, fy) => [box.x + fx * box.width, box.y + fy * box.height];
}

/** The numbers drawn on the plan shown, each with where it lies. */
function markers(page) {
  return page.evaluate(() => {
    const stage = document.getElementById('plan-stage');
    return [...document.querySelectorAll('#plan-marks .plan-marker')].map((g) => {
      const circle = g.querySelector('circle[fill]');
      return {
        n: g.querySelector('text').textContent,
        x: Math.round((Number(circle.getAttribute('cx')) / stage.clientWidth) * 100) / 100,
        y: Math.round((Number(circle.getAttribute('cy')) / stage.clientHeight) * 100) / 100,
      };
    }).sort((a, b) => a.n - b.n);
  });
}

/** Each photo's position in the project, by caption, rounded to hundredths. */
function positions(page) {
  return page.evaluate(async () => {
    const { state } = await import('./app.js');
    return Object.fromEntries(state.photos.map((item) => {
      const p = state.positionOf(item);
      return [item.caption, p && { plan: p.plan.name, x: Math.round(p.x * 100) / 100, y: Math.round(p.y * 100) / 100, angle: p.angle }];
    }));
  });
}

const planNames = (page) => page.evaluate(async () => (await import('./app.js')).state.plans.map((p) => p.name));
const dateTitle = (page, n) => page.locator('#photo-list > li').nth(n - 1).locator('.date').getAttribute('title');

/**
 * Once the page question shows the picture of page `n`: its colour at the middle (below the
 * dark bar along a page's top) as RGB, and its size as drawn.
 */
async function pagePicture(page, n) {
  await page.waitForFunction((alt) => {
    const img = document.getElementById('plan-page-picture');
    return !img.hidden && img.alt === alt && img.complete && img.naturalWidth > 0;
  }, `Vorschau Seite ${n}`);
  return page.evaluate(() => {
    const img = document.getElementById('plan-page-picture');
    const canvas = new OffscreenCanvas(img.naturalWidth, img.naturalHeight);
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const [r, gr, b] = g.getImageData(img.naturalWidth >> 1, (img.naturalHeight * 0.6) | 0, 1, 1).data;
    return { rgb: [r, gr, b], width: img.naturalWidth, height: img.naturalHeight };
  });
}

/** Whether two colours are the same, give or take rounding. */
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 6);

test('a plan chosen in the file chooser takes positions by pointer and keyboard; "Übernehmen" is one step', async () => {
  const { page } = app;
  await fresh(page, ['Fassade', 'Eingang', 'Flur', 'Dach']);
  await openPlans(page);
  await addPlan(page, 'Erdgeschoss.png');
  assert.equal(await page.getByLabel('Name des Plans').inputValue(), 'Erdgeschoss');
  assert.equal(await page.locator('#plan-tabs').isHidden(), true, 'one plan needs no tabs');

  // Pointer: photo 2 clicked at a quarter across, dragged to the right: it looks to the right.
  await option(page, 2).click();
  assert.equal(await option(page, 2).getAttribute('aria-selected'), 'true');
  const at = await planAt(page, 'Erdgeschoss');
  const [x, y] = at(0.25, 0.5);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 30, y + 1, { steps: 3 });
  await page.mouse.move(x + 60, y, { steps: 3 });
  await page.mouse.up();
  // A click on an empty spot with photo 1 chosen places photo 1; a click on photo 2's circle
  // chooses photo 2 again and leaves both where they are.
  await option(page, 1).click();
  await page.mouse.click(...at(0.8, 0.2));
  await page.mouse.click(x + 3, y - 2);
  assert.equal(await option(page, 2).getAttribute('aria-selected'), 'true', 'the click chose the photo of the position');
  // Entf takes photo 2's position off; placing it again keeps nothing of the old one.
  await pressed(page, 'Delete');
  assert.deepEqual((await markers(page)).map((m) => m.n), ['1']);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y + 60, { steps: 4 });
  await page.mouse.up();

  // Keyboard: from the list to the plan with Tab; Enter puts photo 3 at the centre, the arrows
  // move it, E and Q turn it.
  await option(page, 3).click();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('role')), 'application');
  // Not placed yet: the arrows have nothing to move and say so.
  await pressed(page, 'ArrowRight');
  assert.equal((await flags(page)).announced, 'Foto 3 liegt nicht auf diesem Plan. Eingabe setzt es in die Mitte.');
  for (const key of ['Enter', 'Shift+ArrowRight', 'Shift+ArrowRight', 'ArrowUp', 'e', 'e', 'e', 'q']) await pressed(page, key);
  assert.deepEqual(await markers(page), [
    { n: '1', x: 0.8, y: 0.2 },
    { n: '2', x: 0.25, y: 0.5 },
    { n: '3', x: 0.6, y: 0.49 },
  ]);
  assert.match((await flags(page)).announced, /^Foto 3: 60 % von links, 49 % von oben, Blickrichtung 30°\.$/);
  // Nothing reached the project before "Übernehmen".
  assert.deepEqual(await planNames(page), []);
  assert.equal(await dateTitle(page, 2), 'Kein Aufnahmedatum gefunden');

  await page.getByRole('button', { name: 'Übernehmen' }).click();
  const placed = {
    Fassade: { plan: 'Erdgeschoss', x: 0.8, y: 0.2, angle: 0 },
    Eingang: { plan: 'Erdgeschoss', x: 0.25, y: 0.5, angle: 180 },
    Flur: { plan: 'Erdgeschoss', x: 0.6, y: 0.49, angle: 30 },
    Dach: null,
  };
  assert.deepEqual(await positions(page), placed);
  assert.equal(await dateTitle(page, 2), 'Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss');
  assert.equal(await dateTitle(page, 4), 'Kein Aufnahmedatum gefunden');

  // One step: one undo takes plan and positions back, tooltip too; redo brings them again.
  assert.equal(await page.getByRole('button', { name: 'Rückgängig', exact: true }).getAttribute('title'), 'Rückgängig: Pläne geändert (Strg+Z)');
  await pressed(page, 'Control+z');
  assert.deepEqual(await planNames(page), []);
  assert.deepEqual(await positions(page), { Fassade: null, Eingang: null, Flur: null, Dach: null });
  assert.equal(await dateTitle(page, 2), 'Kein Aufnahmedatum gefunden');
  assert.equal(await page.evaluate(async () => (await import('./app.js')).state.canUndo()), false);
  await pressed(page, 'Control+Shift+z');
  assert.deepEqual(await positions(page), placed);
  assert.equal(await dateTitle(page, 3), 'Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss');
});

test('the numbers on the plan follow a move and a removal of photos', async () => {
  const { page } = app;
  // From the test before: Fassade, Eingang and Flur lie on "Erdgeschoss".
  const tile = (n) => page.locator('#photo-list > li').nth(n - 1);
  await tile(3).locator('.preview').focus();
  await pressed(page, 'Alt+ArrowLeft');
  await pressed(page, 'Alt+ArrowLeft');
  // Now Flur, Fassade, Eingang, Dach.
  await openPlans(page);
  assert.deepEqual(await markers(page), [
    { n: '1', x: 0.6, y: 0.49 },
    { n: '2', x: 0.8, y: 0.2 },
    { n: '3', x: 0.25, y: 0.5 },
  ]);
  assert.equal(await option(page, 1).locator('.plan-photo-caption').textContent(), 'Flur');
  await cancel(page);
  await tile(2).locator('.remove').click();
  await page.waitForFunction(() => document.querySelectorAll('#photo-list > li').length === 3);
  await openPlans(page);
  assert.deepEqual(await markers(page), [
    { n: '1', x: 0.6, y: 0.49 },
    { n: '2', x: 0.25, y: 0.5 },
  ]);
  assert.deepEqual(await option(page, 3).getAttribute('class'), 'plan-photo', 'Dach is on no plan');

  // A photo has one position: placed on a second plan, it leaves the first.
  await addPlan(page, 'Obergeschoss.png');
  await option(page, 1).click();
  assert.equal(await option(page, 1).locator('.plan-photo-place').textContent(), 'Auf Plan Erdgeschoss');
  await page.keyboard.press('Tab');
  await pressed(page, 'Enter');
  assert.equal(await option(page, 1).locator('.plan-photo-place').textContent(), 'Auf diesem Plan');
  await page.getByRole('tab', { name: 'Erdgeschoss' }).click();
  assert.deepEqual((await markers(page)).map((m) => m.n), ['2']);
  await page.locator('#apply-plans').click();
  assert.deepEqual(await positions(page), {
    Flur: { plan: 'Obergeschoss', x: 0.5, y: 0.5, angle: 30 },
    Eingang: { plan: 'Erdgeschoss', x: 0.25, y: 0.5, angle: 180 },
    Dach: null,
  });
});

test('"Abbrechen", the close button and Esc drop every change of the dialog', async () => {
  const { page } = app;
  await fresh(page, ['Fassade', 'Eingang']);
  await openPlans(page);
  await addPlan(page, 'Keller.png', 400, 600);
  await page.getByRole('button', { name: 'Übernehmen' }).click();
  const before = await positions(page);
  const step = await page.evaluate(async () => (window.keptStep = (await import('./app.js')).state.lastStep()) !== null);
  assert.ok(step);

  const ways = [
    ['Abbrechen', () => cancel(page)],
    ['close button', () => page.locator('#close-plans').click()],
    ['Esc', () => pressed(page, 'Escape')],
  ];
  for (const [way, close] of ways) {
    await openPlans(page);
    await option(page, 1).click();
    await page.keyboard.press('Tab');
    await pressed(page, 'Enter');
    await addPlan(page, 'Dach.png');
    await page.getByLabel('Name des Plans').fill('Dachgeschoss');
    await page.getByRole('tab', { name: 'Keller' }).click();
    await page.getByRole('button', { name: 'Plan entfernen' }).click();
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.plan-tab')].length), 0, `${way}: one plan left in the draft`);
    await close();
    await page.waitForFunction(() => !document.getElementById('plans').open);
    assert.deepEqual(await planNames(page), ['Keller'], way);
    assert.deepEqual(await positions(page), before, way);
    assert.equal(await page.evaluate(async () => (await import('./app.js')).state.lastStep() === window.keptStep), true, `${way}: no step`);
  }
  // Opened again, the dialog shows the project as it is, not the dropped draft.
  await openPlans(page);
  assert.equal(await page.getByLabel('Name des Plans').inputValue(), 'Keller');
  assert.deepEqual(await markers(page), []);
  await pressed(page, 'Escape');
});

test('a file that cannot be a plan: its message in the dialog, and the draft stays as it was', async () => {
  const { page } = app;
  await fresh(page, ['Fassade']);
  await openPlans(page);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Plan hinzufügen …' }).click();
  await (await chooser).setFiles({ name: 'Grundriss.png', mimeType: 'image/png', buffer: Buffer.from('kein Bild\n') });
  await page.waitForFunction(() => !document.getElementById('add-plan').disabled);
  const said = await page.locator('#plans-note').textContent();
  // The reader's own German message, not the general one and not the progress text.
  assert.notEqual(said, '');
  assert.notEqual(said, 'Plan wird gelesen …');
  assert.notEqual(said, 'Das hat nicht geklappt. Prüfen Sie die Datei und versuchen Sie es erneut.');
  assert.equal(await page.locator('#plan-stage').isHidden(), true, 'no plan in the draft');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'add-plan');
  await page.locator('#apply-plans').click();
  assert.deepEqual(await planNames(page), []);
  assert.equal(await page.evaluate(async () => (await import('./app.js')).state.canUndo()), false, 'no step');
});

test('an eleventh plan is refused with a message and nothing changes', async () => {
  const { page } = app;
  await fresh(page, ['Fassade']);
  await openPlans(page);
  await addPlan(page, 'Plan 1.png');
  await page.getByRole('button', { name: 'Übernehmen' }).click();
  // Nine more of the same picture, through the model.
  await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const [first] = state.plans;
    state.setPlans([first, ...Array.from({ length: 9 }, (_, i) => ({ ...first, name: `Plan ${i + 2}` }))], new Map());
  });
  await openPlans(page);
  assert.equal(await page.getByRole('tab').count(), 10);
  let chooserOpened = false;
  page.once('filechooser', () => { chooserOpened = true; });
  await page.getByRole('button', { name: 'Plan hinzufügen …' }).click();
  await page.waitForFunction((text) => document.getElementById('plans-note').textContent === text, FULL);
  await page.getByRole('button', { name: 'Übernehmen' }).click();
  assert.equal(chooserOpened, false, 'no file is asked for');
  assert.deepEqual(await planNames(page), Array.from({ length: 10 }, (_, i) => `Plan ${i + 1}`));
});

test('a plan\'s name: from the file, at most 60 characters on one line, never empty; the tooltip follows', async () => {
  const { page } = app;
  await fresh(page, ['Fassade']);
  await openPlans(page);
  await addPlan(page, 'Grundriss EG.final.png');
  const field = page.getByLabel('Name des Plans');
  assert.equal(await field.inputValue(), 'Grundriss EG.final');
  await option(page, 1).click();
  await page.getByRole('application', { name: 'Plan Grundriss EG.final' }).focus();
  await pressed(page, 'Enter');

  // Typed: the plan's accessible name follows at once.
  await field.fill('Erdgeschoss');
  assert.equal(await page.getByRole('application', { name: 'Plan Erdgeschoss' }).count(), 1);
  const cases = [
    { name: 'a line break becomes a space', typed: 'Keller\u2028Nord', kept: 'Keller Nord' },
    { name: 'control characters go', typed: 'Ost\u0007flügel', kept: 'Ostflügel' },
    { name: 'spaces around go', typed: '  Dach  ', kept: 'Dach' },
    { name: 'at most 60 characters', typed: 'x'.repeat(70), kept: 'x'.repeat(60) },
    { name: 'an empty name goes back to the one before', typed: '   ', kept: 'x'.repeat(60), note: 'Ein Plan braucht einen Namen.' },
  ];
  for (const c of cases) {
    await field.focus();
    await field.selectText();
    await page.keyboard.insertText(c.typed);
    await page.keyboard.press('Tab');
    assert.equal(await field.inputValue(), c.kept, c.name);
    if (c.note) assert.equal(await page.locator('#plans-note').textContent(), c.note, c.name);
  }
  await field.fill('Erdgeschoss');
  await page.getByRole('button', { name: 'Übernehmen' }).click();
  assert.deepEqual(await planNames(page), ['Erdgeschoss']);
  assert.equal(await dateTitle(page, 1), 'Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss');

  // Renamed once more: undo brings the old name back, on the tile too.
  await openPlans(page);
  await field.fill('EG');
  await page.getByRole('button', { name: 'Übernehmen' }).click();
  assert.equal(await dateTitle(page, 1), 'Kein Aufnahmedatum gefunden\nAuf Plan EG');
  await page.locator('#plans-button').blur();
  await pressed(page, 'Control+z');
  assert.deepEqual(await planNames(page), ['Erdgeschoss']);
  assert.equal(await dateTitle(page, 1), 'Kein Aufnahmedatum gefunden\nAuf Plan Erdgeschoss');
});

test('the page question: "Seite 1 von 3", other pages by button and key, "Übernehmen" or "Abbrechen"', async () => {
  const { page } = app;
  const ask = () => page.evaluate(async () => {
    const app = await import('./app.js');
    window.pageAnswer = undefined;
    app.choosePage(3).then((answer) => { window.pageAnswer = answer; });
  });
  const answer = async () => {
    await page.waitForFunction(() => window.pageAnswer !== undefined);
    return page.evaluate(() => window.pageAnswer);
  };
  const text = () => page.locator('#plan-page-text').textContent();
  const next = page.getByRole('button', { name: 'Nächste Seite' });
  const previous = page.getByRole('button', { name: 'Vorige Seite' });

  await ask();
  assert.equal(await text(), 'Seite 1 von 3');
  assert.equal(await previous.isDisabled(), true);
  await next.click();
  await next.click();
  assert.equal(await text(), 'Seite 3 von 3');
  assert.equal(await next.isDisabled(), true);
  await pressed(page, 'ArrowLeft');
  assert.equal(await text(), 'Seite 2 von 3');
  await page.locator('#plan-page').getByRole('button', { name: 'Übernehmen' }).click();
  assert.equal(await answer(), 2);

  for (const [way, close] of [
    ['Abbrechen', () => page.locator('#plan-page').getByRole('button', { name: 'Abbrechen' }).click()],
    ['Esc', () => pressed(page, 'Escape')],
  ]) {
    await ask();
    assert.equal(await text(), 'Seite 1 von 3', `${way}: each question starts at the first page`);
    await next.click();
    await close();
    assert.equal(await answer(), null, way);
  }
});

test('the page question\'s picture: the newest page asked wins over pictures drawn late; none drawn leaves the box empty', async () => {
  const { page } = app;
  // Pictures answered when the test says so; each page a colour of its own.
  await page.evaluate(async () => {
    const app = await import('./app.js');
    window.pageAnswer = undefined;
    window.pending = {};
    window.altsSet = [];
    const img = document.getElementById('plan-page-picture');
    window.altWatch?.disconnect();
    window.altWatch = new MutationObserver(() => { if (img.alt) window.altsSet.push(img.alt); });
    window.altWatch.observe(img, { attributes: true, attributeFilter: ['alt'] });
    const preview = (n) => new Promise((resolve, reject) => { window.pending[n] = { resolve, reject }; });
    app.choosePage(4, preview).then((answer) => { window.pageAnswer = answer; });
  });
  const answerWith = (n, rgb) => page.evaluate(async ({ n, rgb }) => {
    const canvas = new OffscreenCanvas(120, 80);
    const g = canvas.getContext('2d');
    g.fillStyle = `rgb(${rgb.join(' ')})`;
    g.fillRect(0, 0, 120, 80);
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    window.pending[n].resolve(blob);
    // Back once the page has decoded a picture as this one and drawn a frame: by then the
    // question has had its turn with the answer.
    const probe = new Image();
    probe.src = URL.createObjectURL(blob);
    await probe.decode();
    URL.revokeObjectURL(probe.src);
    await new Promise(requestAnimationFrame);
  }, { n, rgb });
  const next = page.getByRole('button', { name: 'Nächste Seite' });
  const hidden = () => page.locator('#plan-page-picture').isHidden();

  assert.equal(await hidden(), true, 'nothing shown while page 1 is drawn');
  await next.click();
  await next.click();
  // Pages 1 and 2 come after the user went on to page 3, then page 3's picture.
  await answerWith(1, [200, 40, 40]);
  await answerWith(2, [40, 40, 200]);
  assert.equal(await hidden(), true, 'no older page shown while page 3 is drawn');
  await answerWith(3, [40, 160, 40]);
  assert.ok(near((await pagePicture(page, 3)).rgb, [40, 160, 40]), 'page 3 shown');
  assert.deepEqual(await page.evaluate(() => window.altsSet), ['Vorschau Seite 3']);

  // Back on page 2, its picture drawn late shows at once; page 4's fails: an empty box, and the
  // question still takes page 4.
  await page.getByRole('button', { name: 'Vorige Seite' }).click();
  assert.ok(near((await pagePicture(page, 2)).rgb, [40, 40, 200]), 'page 2 shown');
  await pressed(page, 'End');
  await page.evaluate(() => window.pending[4].reject(new Error('kaputt')));
  assert.equal(await page.locator('#plan-page-text').textContent(), 'Seite 4 von 4');
  assert.equal(await hidden(), true);
  await page.locator('#plan-page').getByRole('button', { name: 'Übernehmen' }).click();
  await page.waitForFunction(() => window.pageAnswer !== undefined);
  assert.equal(await page.evaluate(() => window.pageAnswer), 4);
});

test('a PDF plan of two pages: the page question chooses the second, its bytes kept as taken in', async () => {
  const { page } = app;
  await fresh(page, ['Fassade', 'Eingang']);
  await openPlans(page);
  // An A4 page upright in orange, then one across in blue.
  const [orange, blue] = [[0.9, 0.5, 0.1], [0.2, 0.4, 0.9]];
  const pdf = makePdf([{ width: 595, height: 842, fill: orange }, { width: 842, height: 595, fill: blue }]);
  const rgb = (fill) => fill.map((v) => Math.round(v * 255));
  const add = async () => {
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Plan hinzufügen …' }).click();
    await (await chooser).setFiles({ name: 'Lageplan.pdf', mimeType: 'application/pdf', buffer: pdf });
    await page.waitForFunction(() => document.getElementById('plan-page').open);
  };
  const text = () => page.locator('#plan-page-text').textContent();

  // Cancelled: no plan, no message.
  await add();
  assert.equal(await text(), 'Seite 1 von 2');
  await page.locator('#plan-page').getByRole('button', { name: 'Abbrechen' }).click();
  await page.waitForFunction(() => !document.getElementById('add-plan').disabled);
  assert.equal(await page.locator('#plan-stage').isHidden(), true);
  assert.equal(await page.locator('#plans-note').textContent(), '');

  // Each page shown as a small picture of its own, upright or across as the page lies.
  await add();
  const first = await pagePicture(page, 1);
  assert.ok(near(first.rgb, rgb(orange)), `page 1 is orange: ${first.rgb}`);
  assert.ok(first.height > first.width && first.height <= 480, `page 1 small and upright: ${first.width} × ${first.height}`);
  await page.getByRole('button', { name: 'Nächste Seite' }).click();
  assert.equal(await text(), 'Seite 2 von 2');
  const second = await pagePicture(page, 2);
  assert.ok(near(second.rgb, rgb(blue)), `page 2 is blue: ${second.rgb}`);
  assert.ok(second.width > second.height, 'page 2 across');
  await page.locator('#plan-page').getByRole('button', { name: 'Übernehmen' }).click();
  await page.waitForFunction(() => !document.getElementById('plan-stage').hidden && !document.getElementById('add-plan').disabled);
  const box = await page.getByRole('application', { name: 'Plan Lageplan' }).boundingBox();
  assert.ok(box.width > box.height, 'the second page lies across');
  await option(page, 2).click();
  await page.keyboard.press('Tab');
  await pressed(page, 'Enter');
  await page.locator('#apply-plans').click();
  const got = await page.evaluate(async () => {
    const { state } = await import('./app.js');
    const [plan] = state.plans;
    return {
      name: plan.name, page: plan.page, width: plan.width, height: plan.height, type: plan.blob.type,
      bytes: [...new Uint8Array(await plan.blob.arrayBuffer())],
      at: state.positionOf(state.photos[1]),
    };
  });
  assert.deepEqual({ ...got, bytes: Buffer.from(got.bytes).equals(pdf), at: got.at && [got.at.x, got.at.y] },
    { name: 'Lageplan', page: 2, width: 842, height: 595, type: 'application/pdf', bytes: true, at: [0.5, 0.5] });
});
