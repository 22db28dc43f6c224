// The date and time a file name gives, as a key to order photos by: the names cameras, phones and
// messengers write, and names that look like dates but are none.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { nameDateKey } from '../../src/app/media/name-date.js';
import { captureKey } from '../../src/app/media/capture-key.js';
import { makeImage, tempDir, readBytes } from '../fixtures/images.mjs';

test('file names give the date and time they carry, or none', () => {
  const table = [
    ['IMG_20260501_143526.jpg', '2026-05-01 14:35:26'],
    ['IMG-20260501-WA0001.jpg', '2026-05-01 00:00:00'],
    ['WhatsApp Image 2026-05-01 at 14.35.26.jpeg', '2026-05-01 14:35:26'],
    ['WhatsApp Image 2026-05-01 at 14.35.26 (1).jpeg', '2026-05-01 14:35:26'],
    ['signal-2026-05-01-14-35-26.jpg', '2026-05-01 14:35:26'],
    ['signal-2026-05-01-14-35-26-123.jpg', '2026-05-01 14:35:26'],
    ['PXL_20260501_143526123.jpg', '2026-05-01 14:35:26'],
    ['PXL_20260501_143526123.MP.jpg', '2026-05-01 14:35:26'],
    ['20260501_143526.jpg', '2026-05-01 14:35:26'],
    ['20260501_143526', '2026-05-01 14:35:26'],
    ['Screenshot_2026-05-01-09-05-00.png', '2026-05-01 09:05:00'],
    ['Baustelle 2026-05-01.webp', '2026-05-01 00:00:00'],
    ['2024-02-29 Riss.jpg', '2024-02-29 00:00:00'],
    // A time that is no time of day leaves the date at midnight.
    ['IMG_20260501_253526.jpg', '2026-05-01 00:00:00'],
    ['IMG_20260501_1435.jpg', '2026-05-01 00:00:00'],
    // The first date in the name counts.
    ['IMG_99999999_20260502_080000.jpg', '2026-05-02 08:00:00'],
    ['2026-05-03 Kopie von IMG_20260501_143526.jpg', '2026-05-03 00:00:00'],
    // None.
    ['IMG_99999999.jpg', ''],
    ['IMG_99999999', ''],
    ['2026-13-01', ''],
    ['2026-13-01.jpg', ''],
    ['2023-02-29.jpg', ''],
    ['IMG_20260431_120000.jpg', ''],
    ['IMG_202605011.jpg', ''],
    ['IMG_0042.JPG', ''],
    ['DSC01234.JPG', ''],
    ['2026-05_01.jpg', ''],
    ['12026-05-01.jpg', ''],
    ['', ''],
  ];
  for (const [name, key] of table) assert.equal(nameDateKey(name), key, name);
  assert.equal(nameDateKey(undefined), '');
});

test('a date later than today is still a key', () => {
  const now = new Date();
  const year = now.getFullYear() + 3;
  const month = String(now.getMonth() + 1).padStart(2, '0');
  const day = String(Math.min(now.getDate(), 28)).padStart(2, '0');
  assert.equal(nameDateKey(`IMG_${year}${month}${day}_235959.jpg`), `${year}-${month}-${day} 23:59:59`);
  assert.equal(nameDateKey(`signal-${year}-${month}-${day}-00-00-01.jpg`), `${year}-${month}-${day} 00:00:01`);
});

let tmp;
before(() => { tmp = tempDir(); });
after(() => tmp.remove());

test('the bytes give the key before the name; the name only where the bytes hold no date', async () => {
  const cases = [
    ['with seconds', ['-DateTimeOriginal=2026:04:30 18:01:02'], 'IMG_20260501_143526.jpg', '2026-04-30 18:01:02'],
    ['without seconds', ['-DateTimeOriginal=2026:04:30 18:01'], 'IMG_20260501_143526.jpg', '2026-04-30 18:01:00'],
    ['date only', ['-DateTimeOriginal=2026:04:30'], 'IMG_20260501_143526.jpg', '2026-04-30 00:00:00'],
    ['no date in the bytes', [], 'IMG_20260501_143526.jpg', '2026-05-01 14:35:26'],
    ['no date anywhere', [], 'IMG_0042.jpg', ''],
  ];
  for (const [i, [what, tags, name, key]] of cases.entries()) {
    const made = makeImage(tmp.dir, { name: `k${i}.jpg`, format: 'jpeg', w: 16, h: 16, tags });
    const blob = new Blob([readBytes(made.file)], { type: 'image/jpeg' });
    const date = key && tags.length ? key.slice(0, 10) : '';
    assert.equal(await captureKey({ blob, date, name }), key, what);
  }
});
