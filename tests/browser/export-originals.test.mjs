// "Originalfotos exportieren …": in the plain browser one ZIP of the photos' bytes as kept, read
// back by unzip and checked by sha256sum; with a host, the photos sent to the host's export.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { openFlows, makeSet, addPhotos, notice, idle, hostLog } from './flows-page.mjs';

const set = makeSet();
after(() => set.remove());

const sha256 = (/** @type {Buffer} */ bytes) => createHash('sha256').update(bytes).digest('hex');

/** Gives the photos these names, as if taken in under them ('' when unknown). */
async function rename(page, names) {
  await page.evaluate((names) => {
    const { state } = /** @type {any} */ (window).app;
    state.photos.forEach((p, i) => (p.name = names[i]));
  }, names);
}

// Two photos of one name, and one whose name is unknown.
const NAMES = ['seite.jpg', 'seite.jpg', ''];
const EXPECTED = ['seite.jpg', 'seite (2).jpg', 'Foto 03.webp'];

test('the ZIP holds every photo as kept under its name, with sums that sha256sum accepts', async () => {
  const app = await openFlows();
  try {
    const { page } = app;
    assert.equal(await page.isDisabled('#export-originals'), true, 'disabled without photos');
    await addPhotos(page, set, []);
    assert.equal(await page.isDisabled('#export-originals'), false);
    await rename(page, NAMES);

    const offered = page.waitForEvent('download');
    await page.click('#export-originals');
    const download = await offered;
    await idle(page);
    assert.equal(download.suggestedFilename(), 'MerkaloBilder-Originalfotos.zip');
    assert.equal(await notice(page), 'Download gestartet: 3 Originalfotos mit Prüfsummen als ZIP-Datei.');

    const zip = path.join(set.dir, 'export.zip');
    await download.saveAs(zip);
    execFileSync('unzip', ['-t', zip]);
    // Stored, not compressed again: the listing's method column.
    const listing = execFileSync('unzip', ['-v', zip]).toString();
    for (const name of EXPECTED) assert.match(listing, new RegExp(`Stored.*${name.replace(/[()]/g, '\\$&')}`));

    const out = path.join(set.dir, 'entpackt');
    mkdirSync(out);
    execFileSync('unzip', ['-q', zip, '-d', out]);
    assert.deepEqual(readdirSync(out).sort(), [...EXPECTED, 'SHA256SUMS'].sort());
    const sources = [set.photos[0], set.photos[1], set.photos[2]].map((p) => readFileSync(p.file));
    EXPECTED.forEach((name, i) => assert.ok(readFileSync(path.join(out, name)).equals(sources[i]), name));
    execFileSync('sha256sum', ['--strict', '-c', 'SHA256SUMS'], { cwd: out });
    const lines = readFileSync(path.join(out, 'SHA256SUMS'), 'utf8').trimEnd().split('\n');
    assert.deepEqual(lines, EXPECTED.map((name, i) => `${sha256(sources[i])}  ${name}`));
  } finally {
    await app.close();
  }
});

test('with a host, each photo goes to its export with its name and fingerprint, then the sums', async () => {
  const app = await openFlows({ host: true });
  try {
    const { page } = app;
    await addPhotos(page, set, []);
    await rename(page, NAMES);
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.hostScript = { export_begin: true, export_photo: false, export_block: null, export_photo_end: 'x',
        export_finish: { photos: 3, sums: 'SHA256SUMS (2)' } };
    });
    await hostLog(page);
    await page.click('#export-originals');
    await idle(page);
    assert.equal(await notice(page), '3 Originalfotos exportiert, Prüfsummen in „SHA256SUMS (2)“.');
    const asked = await page.evaluate(() =>
      (/** @type {any} */ (window)).hostCalls.filter((/** @type {any} */ c) => c.command === 'export_photo').map((/** @type {any} */ c) => c.args));
    const sources = set.photos.map((p) => readFileSync(p.file));
    // The host numbers a name that is taken: the page asks for the photo's own.
    const own = ['seite.jpg', 'seite.jpg', 'Foto 03.webp'];
    assert.deepEqual(asked, own.map((name, i) => ({ name, size: sources[i].length, fingerprint: sha256(sources[i]) })));
    const { calls, bytes } = await hostLog(page);
    assert.deepEqual(calls, ['export_begin', ...EXPECTED.flatMap(() => ['export_photo', 'export_block', 'export_photo_end']), 'export_finish']);
    assert.ok(bytes.equals(Buffer.concat(sources)));

    // A cancelled folder dialog writes nothing and says so.
    await page.evaluate(() => ((/** @type {any} */ (window)).hostScript.export_begin = false));
    await page.click('#export-originals');
    await idle(page);
    assert.equal(await notice(page), 'Export abgebrochen.');
    assert.deepEqual((await hostLog(page)).calls, ['export_begin']);
  } finally {
    await app.close();
  }
});
