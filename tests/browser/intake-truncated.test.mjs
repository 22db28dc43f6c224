// Cut-off photos through the real photo picker, in headless Chromium: intake must refuse them
// even where the decoder shows them without an error (WebKitGTK leaves a cut JPEG blank;
// Chromium takes a PNG cut behind its image data).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { convert, exiftool, tempDir, readBytes } from '../fixtures/images.mjs';
import { cat } from '../fixtures/exif-bytes.mjs';
import { openIntake, idle, snapshot, leaks, payload } from '../fixtures/intake-page.mjs';

const DAMAGED = 'Bild beschädigt oder nicht lesbar.';

let tmp;
/** @type {Record<string, Uint8Array>} */
const f = {};

before(() => {
  tmp = tempDir('merkalo-cut-');
  const make = (name, args, date) => {
    const file = path.join(tmp.dir, name);
    convert(['-seed', '5', '-size', '400x300', 'plasma:', '+noise', 'Gaussian', ...args, file]);
    if (date) exiftool(['-q', '-overwrite_original', `-DateTimeOriginal=${date}`, file]);
    f[name] = readBytes(file);
  };
  make('foto.jpg', ['-quality', '88'], '2023:04:05 10:00:00');
  make('progressiv.jpg', ['-quality', '80', '-interlace', 'Plane']);
  make('bild.png', []);
  make('bild.webp', ['-quality', '80']);
});

after(() => tmp?.remove());

test('cut-off JPEG, PNG and WebP are refused, complete files beside them are taken', async () => {
  const jpg = f['foto.jpg'];
  assert.ok(jpg.length > 50000, `a photo-sized JPEG (${jpg.length} bytes)`);
  const app = await openIntake();
  try {
    const { page } = app;
    const cases = [
      [
        [
          payload('foto-09.jpg', jpg.subarray(0, 3000), 'image/jpeg'),
          payload('foto.jpg', jpg, 'image/jpeg'),
          payload('schnitt.png', f['bild.png'].subarray(0, f['bild.png'].length - 20), 'image/png'),
        ],
        `1 von 3 übernommen. foto-09.jpg: ${DAMAGED} Weitere ausgelassene Dateien: 1.`,
      ],
      [[payload('schnitt.png', f['bild.png'].subarray(0, f['bild.png'].length >> 1))], `0 von 1 übernommen. schnitt.png: ${DAMAGED}`],
      [[payload('ohne-ende.jpg', jpg.subarray(0, jpg.length - 2))], `0 von 1 übernommen. ohne-ende.jpg: ${DAMAGED}`],
      [[payload('halb.webp', f['bild.webp'].subarray(0, f['bild.webp'].length >> 1))], `0 von 1 übernommen. halb.webp: ${DAMAGED}`],
      [[payload('halb-progressiv.jpg', f['progressiv.jpg'].subarray(0, f['progressiv.jpg'].length >> 1))], `0 von 1 übernommen. halb-progressiv.jpg: ${DAMAGED}`],
    ];
    for (const [files, want] of cases) {
      await page.setInputFiles('#photo-files', files);
      await idle(page);
      assert.equal((await snapshot(page)).notice, want);
    }
    // Complete files of each kind, one with a video appended behind its end as motion photos have.
    await page.click('#notification-close');
    await page.setInputFiles('#photo-files', [
      payload('bewegt.jpg', cat(jpg, 'ftypmp42', new Uint8Array(4000).fill(0xff)), 'image/jpeg'),
      payload('progressiv.jpg', f['progressiv.jpg'], 'image/jpeg'),
      payload('bild.png', f['bild.png'], 'image/png'),
      payload('bild.webp', f['bild.webp'], 'image/webp'),
    ]);
    await idle(page);
    const s = await snapshot(page);
    assert.equal(s.notice, null, 'nothing refused');
    assert.equal(s.announcement, '4 Fotos hinzugefügt.');
    assert.deepEqual(s.photos.map((p) => [p.type, p.thumb, p.date]), [
      ['image/jpeg', [400, 300], '2023-04-05'],
      ['image/jpeg', [400, 300], '2023-04-05'],
      ['image/jpeg', [400, 300], ''],
      ['image/png', [400, 300], ''],
      ['image/webp', [400, 300], ''],
    ]);
    const leak = await leaks(page);
    assert.deepEqual(leak.unreleased, []);
    assert.equal(leak.live, 0, 'every decoded bitmap closed');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
