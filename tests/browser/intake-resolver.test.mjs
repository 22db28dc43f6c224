// addPhotos with a resolver, as the host's drop relay uses it: entries fetched one at a time,
// a failing entry reported by its name, the limits applied before anything is fetched.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { openIntake, idle, snapshot } from '../fixtures/intake-page.mjs';

let tmp;
let png;
before(() => {
  tmp = tempDir();
  png = readFileSync(makeImage(tmp.dir, { name: 'a.png', format: 'png', w: 64, h: 48 }).file).toString('base64');
});
after(() => tmp?.remove());

test('relayed entries: one fetch at a time, progress per entry, failures named', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const calls = await page.evaluate(async (b64) => {
      const { run, addPhotos, Notice } = /** @type {any} */ (window).app;
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const calls = [];
      let outstanding = 0;
      const entries = ['foto.jpg', 'x'.repeat(70), 'kaputt', 'zweites.JPEG'].map((name, index) => ({ name, index }));
      await run('Fotos hinzufügen …', () => addPhotos(entries, async (entry) => {
        const bar = /** @type {HTMLProgressElement} */ (document.getElementById('busy-bar'));
        calls.push({ index: entry.index, outstanding: ++outstanding, value: bar.value, max: bar.max, text: document.getElementById('busy-text').textContent });
        await new Promise((r) => setTimeout(r, 20));
        outstanding--;
        if (entry.index === 1) throw new Notice('N'.repeat(300));
        if (entry.index === 2) throw new Error('host gone');
        // Labelled as the relay does from the name; the content decides.
        return new Blob([bytes], { type: 'image/jpeg' });
      }));
      return calls;
    }, png);
    await idle(page);
    assert.deepEqual(calls, [0, 1, 2, 3].map((i) => ({ index: i, outstanding: 1, value: i, max: 4, text: 'Fotos hinzufügen …' })));
    const s = await snapshot(page);
    assert.deepEqual(s.photos.map((p) => p.type), ['image/png', 'image/png']);
    assert.equal(s.notice, `2 von 4 übernommen. ${'x'.repeat(60)}: ${'N'.repeat(300)} Weitere ausgelassene Dateien: 1.`);
  } finally {
    await app.close();
  }
});

test('at 500 photos nothing more is fetched', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const fetched = await page.evaluate(async () => {
      const { run, addPhotos, state } = /** @type {any} */ (window).app;
      for (let i = 0; i < 500; i++) state.photos.push({ blob: new Blob(['x']), thumb: null, date: '', caption: '', marks: [], tile: null });
      let fetched = 0;
      await run('Fotos hinzufügen …', () => addPhotos([{ name: 'a.png', index: 0 }, { name: 'b.png', index: 1 }], () => { fetched++; return new Blob(); }));
      return fetched;
    });
    assert.equal(fetched, 0);
    assert.equal((await snapshot(page)).notice, '0 von 2 übernommen. a.png: Höchstens 500 Fotos pro Projekt. Weitere ausgelassene Dateien: 1.');
  } finally {
    await app.close();
  }
});
