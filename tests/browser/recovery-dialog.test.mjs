// The question at start about a recovery copy, against a stand-in host holding one: its texts
// and keys, "Verwerfen", "Wiederherstellen" with the photo and its caption back, and a damaged
// copy refused and set aside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

// A 2 x 2 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4IScHRAwQCgAfJgQRoo8irwAAAABJRU5ErkJggg==';

/** The host's recovery commands over one kept copy; every call is noted in window.calls. */
function fakeHost({ png, damaged }) {
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  const sha = 'ab'.repeat(32);
  const description = {
    format: 'MerkaloBilder-Wiederherstellung', version: 1, changed: '2026-12-18T16:42:00.000Z', demo: false,
    project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg', perPage: 2, quality: 'high',
    logo: null,
    photos: [{ sha256: sha, type: 'image/png', size: bytes.length, caption: 'Riss über der Tür', date: '2024-02-29',
      marks: [{ type: 'arrow', color: 'red', x1: 0.1, y1: 0.2, x2: 0.8, y2: 0.9 }] }],
  };
  let text = JSON.stringify(description);
  if (damaged) text = text.slice(0, text.length >> 1);
  window.calls = [];
  const host = {
    async invoke(command, args) {
      // The window's title is the frame's, not part of the recovery copy.
      if (command === 'window_title') return null;
      window.calls.push(command === 'recovery_discard' ? `${command} ${args.keep_photos}` : command);
      switch (command) {
        case 'recovery_status': return { kept: true, found: true };
        case 'recovery_read': return new TextEncoder().encode(text);
        case 'recovery_read_photo': return args.offset === 0 ? bytes : new Uint8Array(0);
        case 'recovery_photo_end': return { sha256: sha };
        default: return null;
      }
    },
    listen: () => Promise.resolve(),
    destroy: () => Promise.resolve(),
    onCloseRequested: () => Promise.resolve(),
  };
  Object.defineProperty(window, 'merkaloHost', { value: Object.freeze(host) });
}

test('the recovery question: Esc does not answer, "Verwerfen" discards, "Wiederherstellen" restores', async () => {
  const app = await openApp();
  try {
    const { page } = app;
    await page.addInitScript(fakeHost, { png: PNG, damaged: false });
    await page.reload();
    const dialog = page.locator('#recovery');
    await dialog.waitFor({ state: 'visible' });
    assert.equal(await page.locator('#heading-recovery').textContent(), 'Nicht gespeichertes Projekt wiederherstellen?');
    assert.match(await page.locator('#recovery-text').textContent(),
      /^„Wohnhaus Bergstraße“ mit 1 Foto wurde nicht gespeichert\. Letzte Änderung am 18\.12\.2026 um \d\d:42 Uhr\.$/);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'recovery-restore');
    await page.keyboard.press('Escape');
    assert.ok(await dialog.isVisible(), 'Esc leaves the question open');
    await page.screenshot({ path: '/tmp/recovery-dialog.png' });

    await page.getByRole('button', { name: 'Verwerfen', exact: true }).click();
    await page.waitForFunction(() => window.calls.includes('recovery_discard false'));
    assert.equal(await page.evaluate(async () => (await import('./app.js')).state.photos.length), 0);

    await page.reload();
    await dialog.waitFor({ state: 'visible' });
    await page.evaluate(async () => (window.app = await import('./app.js')));
    await page.getByRole('button', { name: 'Wiederherstellen', exact: true }).click();
    // Until the restore has ended: with its photo, or with the message why not. The condition is
    // read at once: a promise would count as true before the restore had begun.
    await page.waitForFunction(
      () => !window.app.running && (window.app.state.photos.length > 0 || !document.getElementById('notification').hidden),
    );
    const restored = await page.evaluate(async () => {
      const m = await import('./app.js');
      if (!m.state.photos.length) return document.getElementById('notification-text').textContent;
      const p = m.state.photos[0];
      return { caption: p.caption, date: p.date, marks: p.marks, dirty: m.state.dirty, header: m.header(),
        options: m.outputOptions(), tile: p.tile.querySelector('.caption').value };
    });
    assert.deepEqual(restored, {
      caption: 'Riss über der Tür', date: '2024-02-29', marks: [{ type: 'arrow', color: 'red', x1: 0.1, y1: 0.2, x2: 0.8, y2: 0.9 }],
      dirty: true, header: { project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg' },
      options: { perPage: 2, quality: 'high', cover: false, index: false }, tile: 'Riss über der Tür',
    });
    // The restored project is kept again, without sending its photo once more.
    await page.waitForFunction(() => window.calls.includes('recovery_write'));
    assert.ok(!(await page.evaluate(() => window.calls.includes('recovery_photo_begin'))));
  } finally {
    await app.close();
  }
});

test('a damaged copy is refused with a message and set aside', async () => {
  const app = await openApp();
  try {
    const { page } = app;
    await page.addInitScript(fakeHost, { png: PNG, damaged: true });
    await page.reload();
    await page.waitForFunction(() => window.calls.includes('recovery_set_aside'));
    assert.equal(await page.locator('#notification-text').textContent(),
      'Das nicht gespeicherte Projekt lässt sich nicht wiederherstellen: Die Kopie ist beschädigt oder unvollständig. Sie wurde aufbewahrt, nicht gelöscht.');
    assert.ok(!(await page.locator('#recovery').isVisible()));
    assert.ok(!(await page.evaluate(() => window.calls.some((c) => c.startsWith('recovery_discard')))));
  } finally {
    await app.close();
  }
});
