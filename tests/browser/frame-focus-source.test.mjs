// Focus rings after a pointer press. WebKit lets focus moved by script or a dialog match
// :focus-visible even when a click started it; Chromium does so when the previous focus showed
// its ring. The tests make that state here: keyboard focus first, then a pointer press that
// leaves the focus where it is, then focus moved by script.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { loadPictures } from './editor-fixtures.mjs';

let app;
/** @type {import('playwright-core').Page} */
let page;

before(async () => {
  app = await openApp();
  page = app.page;
});
after(() => app?.close());
beforeEach(() => page.reload());

/** Keyboard focus on `selector`: script focus on the one before it, then Tab. */
async function tabTo(before, selector) {
  await page.focus(before);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), selector), true);
}

/** A pointer press that does not move the focus. */
const press = () => page.evaluate(() => document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));

/** The focused element (or the element `ring` names) as the engine and the style see it. */
function focusState(ring) {
  return page.evaluate((ring) => {
    const focused = /** @type {Element} */ (document.activeElement);
    const shown = ring ? /** @type {Element} */ (document.querySelector(ring)) : focused;
    return { visible: focused.matches(':focus-visible'), outline: getComputedStyle(shown).outlineStyle };
  }, ring);
}

test('after a pointer press, script focus shows no ring on controls but on text fields; a key brings it back', async (t) => {
  const cases = [
    { name: 'a button', target: '#open', ring: null, outline: 'none' },
    { name: 'a segment of "Fotos pro Seite"', target: '#per-page-2', ring: '#per-page-2 + span', outline: 'none' },
    { name: 'a text field', target: '#project', ring: null, outline: 'solid' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.reload();
      await tabTo('#demo', '#add');
      assert.equal((await focusState()).outline, 'solid', 'keyboard focus shows the ring');
      await press();
      await page.focus(c.target);
      const after = await focusState(c.ring);
      assert.equal(after.visible, true, 'the engine would show the ring');
      assert.equal(after.outline, c.outline);
    });
  }

  await t.test('a modifier alone is no keyboard use, Tab is', async () => {
    await page.reload();
    await tabTo('#demo', '#add');
    await press();
    await page.focus('#open');
    await page.keyboard.press('Shift');
    assert.equal((await focusState()).outline, 'none');
    await page.keyboard.press('Shift+Tab');
    assert.equal((await focusState()).outline, 'solid');
  });
});

test('the editor opened after a pointer press shows neither ring nor cross-hair until a key is pressed', async () => {
  await loadPictures(page, [[800, 600]]);
  await page.locator('#photo-list > li button.mark').first().focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  await press();
  await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#photo-list > li button.mark')).click());
  await page.waitForFunction(() => document.getElementById('editor').open && !document.getElementById('busy').open
    && document.activeElement === document.getElementById('drawing'));
  const state = () => page.evaluate(async () => {
    const { editorState } = await import('./app.js');
    return { keyboard: editorState.keyboard, outline: getComputedStyle(document.getElementById('drawing')).outlineStyle };
  });
  assert.deepEqual(await state(), { keyboard: false, outline: 'none' });
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await state(), { keyboard: true, outline: 'solid' });
});
