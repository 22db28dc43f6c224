// Photos taken in through the real photo picker, in headless Chromium.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeImage, tempDir, pattern } from '../fixtures/images.mjs';
import { cat, be32, PNG_SIGNATURE, segment } from '../fixtures/exif-bytes.mjs';
import { openIntake, idle, snapshot, leaks, payload } from '../fixtures/intake-page.mjs';

const NOT_IMAGE = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.';
const SIZE = 'Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).';

let tmp;
const f = {};

before(() => {
  tmp = tempDir();
  const file = (name, o) => (f[name] = makeImage(tmp.dir, { name, ...o }).file);
  file('big.jpg', { format: 'jpeg', w: 4000, h: 3000, date: '2021:06:15 08:30:00', pixels: pattern(4000, 3000, { block: 500 }) });
  file('sideways.jpg', { format: 'jpeg', w: 600, h: 400, orientation: 6, date: '2024:02:29 23:59:59' });
  file('small.png', { format: 'png', w: 600, h: 400 });
  file('turned.webp', { format: 'webp', w: 300, h: 200, orientation: 8, date: '2020:01:02 03:04:05' });
  file('mirrored.png', { format: 'png', w: 200, h: 100, orientation: 5, alpha: true });
  f['anim.gif'] = path.join(tmp.dir, 'anim.gif');
  writeFileSync(f['anim.gif'], cat('GIF89a', [1, 0, 1, 0, 0x80, 0, 0], new Uint8Array(30)));
  // A file claiming 20000 × 20000 pixels: refused on its header alone.
  f['huge.png'] = path.join(tmp.dir, 'huge.png');
  writeFileSync(f['huge.png'], cat(PNG_SIGNATURE, be32(13), 'IHDR', be32(20000), be32(20000), [8, 2, 0, 0, 0], be32(0), new Uint8Array(100)));
  // A JPEG with a sound frame header and nothing decodable behind it.
  f['broken.jpg'] = path.join(tmp.dir, 'broken.jpg');
  writeFileSync(f['broken.jpg'], cat([0xff, 0xd8], segment(0xc0, [8, 0, 10, 0, 10, 1, 1, 0x11, 0]), new Uint8Array(64).fill(0x55)));
  // Handed over as a file, not as a buffer: sending 32 MiB through the driver can outlast its
  // timeout on a loaded machine.
  f['riesig.jpg'] = path.join(tmp.dir, 'riesig.jpg');
  writeFileSync(f['riesig.jpg'], Buffer.alloc(32 * 1048576 + 1));
});

after(() => tmp?.remove());

const bytes = (name) => readFileSync(f[name]);

test('a mixed choice through the file chooser: good files in, the rest named in one summary', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const chooser = page.waitForEvent('filechooser');
    await page.click('#add');
    await (await chooser).setFiles([
      payload('big.jpg', bytes('big.jpg'), 'image/jpeg'),
      payload('anim.gif', bytes('anim.gif'), 'image/gif'),
      payload('sideways.jpg', bytes('sideways.jpg'), 'image/jpeg'),
      payload('notiz.jpg', Buffer.from('Nur ein Text, kein Bild, obwohl die Endung .jpg lautet.\n'), 'image/jpeg'),
      payload('eigentlich-png.jpg', bytes('small.png'), 'image/jpeg'),
      payload('huge.png', bytes('huge.png'), 'image/png'),
      payload('turned.webp', bytes('turned.webp'), 'image/webp'),
      payload('broken.jpg', bytes('broken.jpg'), 'image/jpeg'),
      payload('mirrored.png', bytes('mirrored.png'), 'image/png'),
    ]);
    await idle(page);
    const leak = await leaks(page);
    const s = await snapshot(page);
    assert.deepEqual(s.photos.map((p) => [p.type, p.thumb, p.date]), [
      ['image/jpeg', [760, 570], '2021-06-15'],
      ['image/jpeg', [600, 400], '2024-02-29'],
      ['image/png', [600, 400], ''],
      ['image/webp', [300, 200], '2020-01-02'],
      ['image/png', [200, 100], ''],
    ]);
    assert.ok(s.photos.every((p) => p.thumbType === 'image/webp' && p.caption === '' && p.marks === 0));
    assert.deepEqual(s.tiles, [
      { number: '01', date: '15.06.2021' },
      { number: '02', date: '29.02.2024' },
      { number: '03', date: 'Kein Datum' },
      { number: '04', date: '02.01.2020' },
      { number: '05', date: 'Kein Datum' },
    ]);
    assert.equal(s.notice, `5 von 9 übernommen. anim.gif: ${NOT_IMAGE} Weitere ausgelassene Dateien: 3.`);
    assert.equal(s.announcement, '5 Fotos hinzugefügt.');
    assert.equal(s.count, '5');
    assert.equal(s.dirty, true);
    assert.deepEqual(leak.unreleased, []);
    // broken.jpg holds no scan data, so it is refused before any decode.
    assert.ok(leak.decodes >= 6, `decodes seen: ${leak.decodes}`);
    assert.equal(leak.live, 0, 'every decoded bitmap closed');
    assert.equal(leak.liveAtDecode, 0, 'no bitmap held while the next image is decoded');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('each reason of a skipped file, and names cut to 60 characters', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const long = `${'L'.repeat(96)}.png`;
    const cases = [
      [[payload('notiz.jpg', Buffer.from('Nur Text in einer Datei, die sich als Foto ausgibt.'))], `0 von 1 übernommen. notiz.jpg: ${NOT_IMAGE}`],
      [[payload('huge.png', bytes('huge.png'))], `0 von 1 übernommen. huge.png: ${SIZE}`],
      [[payload('broken.jpg', bytes('broken.jpg'))], '0 von 1 übernommen. broken.jpg: Bild beschädigt oder nicht lesbar.'],
      [[payload('tiny.png', Buffer.alloc(23))], '0 von 1 übernommen. tiny.png: Bild fehlt oder überschreitet 32 MiB.'],
      [[f['riesig.jpg']], '0 von 1 übernommen. riesig.jpg: Bild größer als 32 MiB.'],
      [[payload('x.webp', cat('RIFF', [30, 0, 0, 0], 'WEBPALPH', new Uint8Array(22)))], '0 von 1 übernommen. x.webp: Unbekanntes WebP-Format.'],
      [[payload(long, bytes('huge.png')), payload('small.png', bytes('small.png'))], `1 von 2 übernommen. ${long.slice(0, 60)}: ${SIZE}`],
    ];
    for (const [files, want] of cases) {
      await page.setInputFiles('#photo-files', files);
      await idle(page);
      assert.equal((await snapshot(page)).notice, want);
    }
    const s = await snapshot(page);
    assert.equal(s.photos.length, 1);
    assert.equal(s.announcement, 'Ein Foto hinzugefügt.');
    assert.deepEqual((await leaks(page)).unreleased, []);
  } finally {
    await app.close();
  }
});

test('limits: 500 photos and 2 GiB of photo data', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    const png = bytes('small.png');
    // 495 photos already there (records only; intake reads their count and sizes).
    await page.evaluate((size) => {
      const { state } = /** @type {any} */ (window).app;
      for (let i = 0; i < 495; i++) state.photos.push({ blob: new Blob([new Uint8Array(size)]), thumb: null, date: '', caption: '', marks: [], tile: null });
    }, png.length);
    const twelve = Array.from({ length: 12 }, (_, i) => payload(`foto-${String(i + 1).padStart(2, '0')}.png`, png));
    await page.setInputFiles('#photo-files', twelve);
    await idle(page);
    let s = await snapshot(page);
    assert.equal(s.photos.length, 500);
    assert.equal(s.tiles.length, 5);
    assert.equal(s.notice, '5 von 12 übernommen. foto-06.png: Höchstens 500 Fotos pro Projekt. Weitere ausgelassene Dateien: 6.');
    assert.equal(s.count, '500');

    // Nearly 2 GiB of data: a file passing the limit by one byte is refused, a smaller one taken.
    await page.evaluate((size) => {
      const { state } = /** @type {any} */ (window).app;
      state.photos.splice(0, 500, { blob: { size: 2147483648 - size + 1 }, thumb: null, date: '', caption: '', marks: [], tile: null });
    }, png.length);
    const tiny = makeImage(tmp.dir, { name: 'tiny.png', format: 'png', w: 2, h: 2 }).file;
    assert.ok(readFileSync(tiny).length < png.length);
    await page.setInputFiles('#photo-files', [payload('gross.png', png), payload('klein.png', readFileSync(tiny))]);
    await idle(page);
    s = await snapshot(page);
    assert.equal(s.notice, '1 von 2 übernommen. gross.png: Das Projekt darf bis zu 2 GiB Bilddaten enthalten.');
    assert.equal(s.photos.length, 2);
  } finally {
    await app.close();
  }
});

test('the same file chosen twice in a row is added twice; the picker is cleared each time', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    for (const id of ['#add', '#pick']) {
      const chooser = page.waitForEvent('filechooser');
      await page.evaluate(() => document.getElementById('empty')?.removeAttribute('hidden'));
      await page.click(id);
      await (await chooser).setFiles(f['small.png']);
      await idle(page);
      assert.equal(await page.evaluate(() => /** @type {HTMLInputElement} */ (document.getElementById('photo-files')).files.length), 0);
    }
    const s = await snapshot(page);
    assert.equal(s.photos.length, 2);
    assert.equal(s.notice, null);
    assert.equal(s.announcement, 'Ein Foto hinzugefügt.');
    assert.deepEqual(s.tiles.map((t) => t.number), ['01', '02']);
    // Each took its own copy of the bytes.
    const same = await page.evaluate(() => {
      const [a, b] = /** @type {any} */ (window).app.state.photos;
      return a.blob === b.blob;
    });
    assert.equal(same, false);
  } finally {
    await app.close();
  }
});

test('an engine that answers a WebP request with PNG is asked once; thumbnails are JPEG on white as before', async () => {
  const app = await openIntake();
  try {
    const { page } = app;
    // As WebKitGTK does: a WebP request gives PNG.
    await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.webpAsked = 0;
      const asPng = (options) => {
        if (options?.type !== 'image/webp') return options;
        w.webpAsked++;
        return { ...options, type: 'image/png' };
      };
      const convert = OffscreenCanvas.prototype.convertToBlob;
      OffscreenCanvas.prototype.convertToBlob = function (options) { return convert.call(this, asPng(options)); };
      const toBlob = HTMLCanvasElement.prototype.toBlob;
      HTMLCanvasElement.prototype.toBlob = function (done, type, quality) {
        const o = asPng({ type, quality });
        toBlob.call(this, done, o.type, o.quality);
      };
    });
    await page.setInputFiles('#photo-files', [f['big.jpg'], f['mirrored.png'], f['sideways.jpg']]);
    await idle(page);
    const r = await page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const { displayBitmap } = await import('/image-meta.js');
      const same = [];
      let corner = null;
      for (const item of w.app.state.photos) {
        // The fallback as written before: the upright picture reduced to 760 pixels, white behind, JPEG 0.88.
        const upright = await displayBitmap(item.blob, 0);
        const k = Math.min(1, 760 / Math.max(upright.width, upright.height));
        const c = document.createElement('canvas');
        c.width = Math.max(1, Math.round(upright.width * k));
        c.height = Math.max(1, Math.round(upright.height * k));
        const ctx = c.getContext('2d');
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'high';
        ctx.drawImage(upright, 0, 0, c.width, c.height);
        upright.close();
        ctx.globalCompositeOperation = 'destination-over';
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, c.width, c.height);
        const expected = new Uint8Array(await (await new Promise((done) => c.toBlob(done, 'image/jpeg', 0.88))).arrayBuffer());
        c.width = 0;
        c.height = 0;
        const got = new Uint8Array(await item.thumb.arrayBuffer());
        same.push(item.thumb.type === 'image/jpeg' && got.length === expected.length && got.every((v, i) => v === expected[i]));
        if (item.blob.type === 'image/png') {
          const b = await createImageBitmap(item.thumb);
          const p = new OffscreenCanvas(1, 1);
          p.getContext('2d').drawImage(b, 0, 0);
          corner = [...p.getContext('2d').getImageData(0, 0, 1, 1).data];
          p.width = 0;
          p.height = 0;
          b.close();
        }
      }
      return { asked: w.webpAsked, same, corner };
    });
    assert.equal(r.asked, 1, 'WebP asked for once, not per photo');
    assert.deepEqual(r.same, [true, true, true], 'each thumbnail is the JPEG-on-white fallback, byte for byte');
    // The transparent top-left block of the PNG comes out white.
    assert.ok(r.corner.slice(0, 3).every((v) => v >= 250), `corner ${r.corner}`);
    assert.deepEqual((await leaks(page)).unreleased, []);
  } finally {
    await app.close();
  }
});
