// The time of day of the capture date, read from real files written by exiftool: it must agree
// with the tag exiftool shows for the date the reader chose, seconds only where the file has them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readCaptureTime, captureTimeOf, clockTime } from '../../src/app/media/image-meta/index.js';
import { makeImage, exiftool, tempDir, readBytes } from '../fixtures/images.mjs';

let tmp;
before(() => { tmp = tempDir(); });
after(() => tmp.remove());

const TYPE = { jpeg: 'image/jpeg', png: 'image/png', webp: 'image/webp' };
const EXT = { jpeg: 'jpg', png: 'png', webp: 'webp' };

// name, exiftool arguments (raw values), the tag exiftool must show for the chosen date.
const cases = [
  ['with seconds', ['-DateTimeOriginal=2026:12:14 09:30:15'], 'DateTimeOriginal'],
  ['without seconds', ['-DateTimeOriginal=2026:12:03 17:05'], 'DateTimeOriginal'],
  ['blank seconds', ['-DateTimeOriginal=2026:12:03 17:05:  '], 'DateTimeOriginal'],
  ['time zone in the text', ['-DateTimeOriginal=2026:12:14 23:59:59+02:00'], 'DateTimeOriginal'],
  ['sub-seconds in the text', ['-DateTimeOriginal=2026:12:14 00:00:07.47'], 'DateTimeOriginal'],
  ['time zone and sub-seconds in their own tags', ['-DateTimeOriginal=2026:12:14 09:30:15', '-OffsetTimeOriginal=-05:00', '-SubSecTimeOriginal=123'], 'DateTimeOriginal'],
  ['date only', ['-DateTimeOriginal=2026:12:14'], 'DateTimeOriginal'],
  ['hour out of range', ['-DateTimeOriginal=2026:12:14 24:00:00'], 'DateTimeOriginal'],
  ['original invalid, digitized taken', ['-DateTimeOriginal=2023:02:29 10:00:00', '-ExifIFD:CreateDate=2023:02:28 11:12:13'], 'CreateDate'],
  ['only the modify date', ['-IFD0:ModifyDate=1999:12:31 23:59'], 'ModifyDate'],
  ['original without a time wins over a digitized one with', ['-DateTimeOriginal=2026:12:14', '-ExifIFD:CreateDate=2026:12:14 08:00:00'], 'DateTimeOriginal'],
];

/** "HH:MM" or "HH:MM:SS" as exiftool shows the tag, or "" when the text has no valid clock. */
function expected(value) {
  const m = /^\d{4}:\d{2}:\d{2} (\d{2}):(\d{2})(?::(\d{2}))?/.exec(String(value ?? ''));
  if (!m || +m[1] > 23 || +m[2] > 59) return '';
  return m[3] ? `${m[1]}:${m[2]}:${m[3]}` : `${m[1]}:${m[2]}`;
}

test('capture times agree with exiftool in every format, with and without seconds, zones and sub-seconds', async () => {
  for (const format of Object.keys(TYPE)) {
    const made = cases.map(([, tags], i) => makeImage(tmp.dir, { name: `t${i}.${EXT[format]}`, format, w: 24, h: 16, tags }));
    const shown = JSON.parse(exiftool(['-j', '-n', '-DateTimeOriginal', '-CreateDate', '-ModifyDate', ...made.map((m) => m.file)]));
    for (const [i, [name, , tag]] of cases.entries()) {
      const blob = new Blob([readBytes(made[i].file)], { type: TYPE[format] });
      const got = await readCaptureTime(blob);
      assert.equal(got.time, expected(shown[i][tag]), `${format}, ${name}: ${shown[i][tag]}`);
      assert.equal(got.date, String(shown[i][tag]).slice(0, 10).replaceAll(':', '-'), `${format}, ${name}: date`);
      // The time stands only beside the date it belongs to.
      assert.equal(await captureTimeOf(blob, got.date), got.time, `${format}, ${name}: beside its date`);
      assert.equal(await captureTimeOf(blob, '2000-01-01'), '', `${format}, ${name}: beside another date`);
    }
  }
});

test('a clock is taken as written, never completed or shifted', () => {
  const table = [
    [' 09:30:15', '09:30:15'], [' 09:30', '09:30'], [' 09:30\0\0\0', '09:30'], [' 09:30:  ', '09:30'],
    [' 23:59:60', '23:59:60'], [' 23:59:61', ''], [' 24:00:00', ''], [' 12:60:00', ''],
    ['T09:30:15', ''], [' 9:30:15', ''], ['', ''], [' 09:3', ''], [' 09:30:1x', ''],
  ];
  for (const [text, want] of table) assert.equal(clockTime(text), want, JSON.stringify(text));
});
