// A project file dropped onto the window, in headless Chromium where drops carry the files:
// it opens as "Öffnen" would (asking first when there are unsaved changes); images dropped with
// it are taken in after it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makeImage, tempDir } from '../fixtures/images.mjs';
import { openIntake, idle, snapshot } from '../fixtures/intake-page.mjs';

let tmp;
let images;

before(() => {
  tmp = tempDir();
  images = ['a', 'b'].map((n, i) => {
    const m = makeImage(tmp.dir, { name: `${n}.png`, format: 'png', w: 40 + i, h: 30 });
    return readFileSync(m.file).toString('base64');
  });
});
after(() => tmp?.remove());

test('a dropped project file opens; unsaved changes are asked about first; images come after it', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const drop = (names) => page.evaluate(async ({ names, images }) => {
      const transfer = new DataTransfer();
      const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      for (const name of names) {
        const body = name.endsWith('.png') ? bytes(images[1]) : window.projectBytes;
        transfer.items.add(new File([body], name));
      }
      document.querySelector('main').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }, { names, images });

    // A project of one photo, written to bytes, then an empty window with unsaved changes.
    await page.evaluate(async (b64) => {
      const { app } = /** @type {any} */ (window);
      await app.addPhotos([new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'a.png')]);
      const field = document.getElementById('project');
      field.value = 'Brücke Nord';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      const parts = [];
      await app.writeProject(app.prepareProject(), async (bytes) => { parts.push(bytes.slice()); });
      window.projectBytes = new Uint8Array(await new Blob(parts).arrayBuffer());
      app.state.markSaved();
      await app.newProject();
    }, images[0]);
    await idle(page);
    await page.evaluate(async (b64) => {
      await window.app.run('Fotos hinzufügen …', () => window.app.addPhotos([new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'b.png')]));
    }, images[1]);
    assert.equal((await snapshot(page)).photos.length, 1);

    // Refused in the confirmation: nothing changes.
    await drop(['Nord.MERKALOBILDER']);
    await page.waitForSelector('#confirm[open]');
    await page.click('#confirm-cancel');
    await idle(page);
    let s = await snapshot(page);
    assert.deepEqual(s.photos.map((p) => p.thumb), [[41, 30]]);
    assert.equal(await page.inputValue('#project'), '');

    // Confirmed: the project opens, then the image dropped with it is added.
    await drop(['Nord.merkalobilder', 'b.png']);
    await page.waitForSelector('#confirm[open]');
    await page.click('#confirm-ok');
    await page.waitForFunction(() => window.app.state.photos.length === 2);
    await idle(page);
    s = await snapshot(page);
    assert.deepEqual(s.photos.map((p) => p.thumb), [[40, 30], [41, 30]]);
    assert.equal(await page.inputValue('#project'), 'Brücke Nord');
    assert.equal(s.notice, null);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
