// The close guard: the host's close request, and the leave-page confirmation without the host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

/** A stand-in for the host's bridge that hands the close handler to the test. */
function fakeHost(refuse) {
  const host = {
    invoke: () => Promise.reject(new Error('not permitted')),
    listen: () => Promise.resolve(),
    destroy: () => Promise.resolve(),
    onCloseRequested(handler) {
      if (refuse) return Promise.reject(new Error('not permitted'));
      window.closeHandler = handler;
      return Promise.resolve();
    },
  };
  Object.defineProperty(window, 'merkaloHost', { value: Object.freeze(host) });
}

/**
 * Puts the window into a situation, then delivers one close request. Resolves to whether the
 * request was refused, once the handler has finished; `answer` is clicked in the question.
 */
async function requestClose(page, situation, answer) {
  await page.reload();
  await page.evaluate(async (situation) => {
    const m = await import('./app.js');
    if (situation.dirty) { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
    if (situation.editor) document.getElementById('editor').showModal();
    if (situation.plans) document.getElementById('plans-button').click();
    if (situation.running) m.run('Projekt speichern …', () => new Promise(() => {}));
    if (situation.question) m.confirmDiscard('Projekt ersetzen?', 'x', 'Ersetzen');
    if (situation.broken) document.getElementById('confirm-text').remove();
    window.refused = false;
    window.handled = window.closeHandler({ preventDefault: () => (window.refused = true) }).then(() => 'done');
  }, situation);
  const asked = await page.evaluate(
    () =>
      document.getElementById('confirm').open &&
      document.getElementById('heading-confirm').textContent === 'MerkaloBilder schließen?',
  );
  if (asked) {
    assert.equal(
      await page.locator('#confirm-text').textContent(),
      'Nicht gespeicherte Fotos, Texte und Markierungen gehen verloren. Sichern Sie Ihre Arbeit vorher mit „Speichern“.',
    );
    if (answer === 'Esc') await page.keyboard.press('Escape');
    else await page.locator('#confirm').getByRole('button', { name: answer, exact: true }).click();
  }
  assert.equal(await page.evaluate(() => window.handled), 'done', 'the handler never fails');
  return { asked, refused: await page.evaluate(() => window.refused) };
}

test('with the host: the close request is refused, allowed or asked about', async (t) => {
  const app = await openApp();
  try {
    await app.page.addInitScript(fakeHost, false);
    const cases = [
      { name: 'nothing changed', situation: {}, asked: false, refused: false },
      { name: 'a task runs', situation: { running: true, dirty: true }, asked: false, refused: true },
      { name: 'a question is open', situation: { question: true, dirty: true }, asked: false, refused: true },
      { name: 'unsaved, "Abbrechen"', situation: { dirty: true }, answer: 'Abbrechen', asked: true, refused: true },
      { name: 'unsaved, Esc', situation: { dirty: true }, answer: 'Esc', asked: true, refused: true },
      { name: 'unsaved, "Schließen"', situation: { dirty: true }, answer: 'Schließen', asked: true, refused: false },
      { name: 'editor open, nothing changed', situation: { editor: true }, answer: 'Abbrechen', asked: true, refused: true },
      { name: 'plans dialog open, nothing changed', situation: { plans: true }, answer: 'Abbrechen', asked: true, refused: true },
      { name: 'an error inside the guard', situation: { dirty: true, broken: true }, asked: false, refused: false },
    ];
    for (const c of cases) {
      await t.test(c.name, async () => {
        const result = await requestClose(app.page, c.situation, c.answer);
        assert.deepEqual(result, { asked: c.asked, refused: c.refused });
      });
    }
    // With the host, the page's own leave guard stays out of the way.
    const prevented = await app.page.evaluate(async () => {
      const m = await import('./app.js');
      { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, false);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a host that refuses to deliver close requests causes no error', async () => {
  const app = await openApp();
  try {
    await app.page.addInitScript(fakeHost, true);
    await app.page.reload();
    await app.page.evaluate(() => import('./app.js'));
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('without the host the browser asks before leaving exactly when work would be lost', async (t) => {
  const app = await openApp();
  const { page } = app;
  try {
    const cases = [
      { name: 'nothing changed', situation: {}, asks: false },
      { name: 'unsaved changes', situation: { dirty: true }, asks: true },
      { name: 'a task runs', situation: { running: true }, asks: true },
      { name: 'the editor is open', situation: { editor: true }, asks: true },
      { name: 'the plans dialog is open', situation: { plans: true }, asks: true },
    ];
    for (const c of cases) {
      await t.test(c.name, async () => {
        await page.reload();
        const prevented = await page.evaluate(async (situation) => {
          const m = await import('./app.js');
          if (situation.dirty) { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
          if (situation.running) m.run('Projekt speichern …', () => new Promise(() => {}));
          if (situation.editor) document.getElementById('editor').showModal();
          if (situation.plans) document.getElementById('plans-button').click();
          const event = new Event('beforeunload', { cancelable: true });
          window.dispatchEvent(event);
          return event.defaultPrevented;
        }, c.situation);
        assert.equal(prevented, c.asks);
      });
    }

    await t.test('the real leave-page dialog', async () => {
      await page.reload();
      await page.locator('#project').click();
      await page.evaluate(async () => {
        const m = await import('./app.js');
      { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
      });
      const dialog = new Promise((resolve) => page.once('dialog', resolve));
      await page.close({ runBeforeUnload: true });
      const shown = await dialog;
      assert.equal(shown.type(), 'beforeunload');
      // Leaving, not staying: Playwright may never finish closing a page whose dialog was
      // dismissed, and the test would hang in its clean-up.
      await shown.accept();
    });
  } finally {
    await app.close();
  }
});
