import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readExif, calendarDate } from '../../src/app/media/image-meta/index.js';
import {
  tiff, withPreamble, cat, orientation, exifPointer, date, enc, be16, be32,
  SHORT, LONG, ASCII, ORIENTATION, DATE_ORIGINAL, DATE_DIGITIZED, DATE_TIME,
} from '../fixtures/exif-bytes.mjs';

test('calendarDate accepts real dates with either separator and nothing else', () => {
  const cases = [
    ['2024:02:29', '2024-02-29'],
    ['2023:02:29', ''],
    ['2023:02:28', '2023-02-28'],
    ['1900:02:29', ''],
    ['2000:02:29', '2000-02-29'],
    ['0000:01:01', ''],
    ['0001:01:01', '0001-01-01'],
    ['2024-05-01', '2024-05-01'],
    ['2024:05-01', '2024-05-01'],
    ['2024:13:01', ''],
    ['2024:00:10', ''],
    ['2024:04:31', ''],
    ['2024:04:30', '2024-04-30'],
    ['2024:12:31', '2024-12-31'],
    ['2024:01:00', ''],
    ['2024/05/01', ''],
    ['2024:5:01 ', ''],
    ['    :  :  ', ''],
    ['２０２４:05:01', ''],
    ['2024:05:0１', ''],
  ];
  for (const [text, want] of cases) assert.equal(calendarDate(text), want, text);
});

test('readExif: structure, byte order and preamble', () => {
  const body = { ifd0: [orientation(6)] };
  const cases = [
    ['big-endian with preamble', withPreamble(tiff(body)), true, { orientation: 6, date: '' }],
    ['little-endian with preamble', withPreamble(tiff({ ...body, little: true })), true, { orientation: 6, date: '' }],
    ['preamble optional, present', withPreamble(tiff(body)), false, { orientation: 6, date: '' }],
    ['preamble optional, absent', tiff(body), false, { orientation: 6, date: '' }],
    ['preamble required, absent', tiff(body), true, undefined],
    ['wrong magic', withPreamble(tiff({ ...body, magic: 43 })), true, undefined],
    ['unknown byte order', withPreamble(cat('MI', tiff(body).subarray(2))), true, undefined],
    ['under 8 bytes of TIFF data', withPreamble(enc('MM\0*\0\0\0')), true, undefined],
    ['exactly 8 bytes, IFD0 outside', withPreamble(cat('MM', be16(42), be32(8))), true, { orientation: 1, date: '' }],
    ['preamble alone', enc('Exif\0\0'), true, undefined],
    ['empty block', new Uint8Array(0), false, undefined],
  ];
  for (const [name, block, required, want] of cases) assert.deepEqual(readExif(block, required), want, name);
});

test('readExif: orientation only from a SHORT with count 1 and value 1 to 8 in IFD0', () => {
  const cases = [
    [[orientation(1)], [], 1],
    [[orientation(8)], [], 8],
    [[orientation(6, LONG)], [], 1],
    [[orientation(6, SHORT, 2)], [], 1],
    [[orientation(0)], [], 1],
    [[orientation(9)], [], 1],
    [[orientation(6), orientation(9)], [], 6],
    [[orientation(3), orientation(5)], [], 5],
    [[exifPointer()], [orientation(6)], 1],
  ];
  for (const little of [false, true]) {
    for (const [ifd0, exif, want] of cases) {
      const got = readExif(tiff({ little, ifd0, exif }), false);
      assert.equal(got?.orientation, want, JSON.stringify({ little, ifd0, exif }));
    }
  }
});

test('readExif: capture date order, validation and directories', () => {
  const cases = [
    ['original over digitized over datetime',
      [date(DATE_TIME, '2020:01:01 00:00:00'), exifPointer()],
      [date(DATE_DIGITIZED, '2021:01:01 00:00:00'), date(DATE_ORIGINAL, '2022:01:01 00:00:00')], '2022-01-01'],
    ['invalid original falls back to digitized',
      [exifPointer()], [date(DATE_ORIGINAL, '2023:02:29 10:00:00'), date(DATE_DIGITIZED, '2023:02:28 10:00:00')], '2023-02-28'],
    ['datetime in IFD0', [date(DATE_TIME, '2024:02:29 23:59:59')], [], '2024-02-29'],
    ['datetime in the Exif directory counts too', [exifPointer()], [date(DATE_TIME, '2019:07:04 12:00:00')], '2019-07-04'],
    ['dates in IFD0 other than datetime count too', [date(DATE_ORIGINAL, '2018:03:03 00:00:00')], [], '2018-03-03'],
    ['count 9 is ignored', [date(DATE_TIME, '2024:01:0', 9)], [], ''],
    ['exactly 10 characters, no zero', [date(DATE_TIME, '2024:01:05', 10)], [], '2024-01-05'],
    ['wrong type is ignored', [{ tag: DATE_TIME, type: 7, text: '2024:01:05 00:00:00' }], [], ''],
    ['text offset below 8', [{ tag: DATE_TIME, type: ASCII, count: 20, at: 4, text: '2024:01:05 00:00:00' }], [], ''],
    ['text beyond the block', [{ tag: DATE_TIME, type: ASCII, count: 20, at: 0xfffffff8, text: '2024:01:05 00:00:00' }], [], ''],
    ['a later invalid date of a tag keeps the earlier valid one',
      [date(DATE_TIME, '2017:01:01 00:00:00'), date(DATE_TIME, '2017:02:30 00:00:00')], [], '2017-01-01'],
    ['a later valid date of a tag replaces the earlier one',
      [date(DATE_TIME, '2017:01:01 00:00:00'), date(DATE_TIME, '2016:01:01 00:00:00')], [], '2016-01-01'],
    ['time of day is never read', [date(DATE_TIME, '2024:01:05 99:99:99')], [], '2024-01-05'],
    ['no dates', [orientation(3)], [], ''],
  ];
  for (const [name, ifd0, exif, want] of cases) {
    for (const little of [false, true]) {
      assert.equal(readExif(tiff({ little, ifd0, exif }), false)?.date, want, `${name} (${little ? 'II' : 'MM'})`);
    }
  }
});

test('readExif: only IFD0 and one Exif directory are read; loops and pointers go nowhere', () => {
  // A pointer back to IFD0 reads it once more as a non-main directory, then ends.
  const self = tiff({ ifd0: [orientation(6), exifPointer('ifd0'), date(DATE_TIME, '2015:05:05 00:00:00')] });
  assert.deepEqual(readExif(self, false), { orientation: 6, date: '2015-05-05' });

  // A later pointer replaces an earlier one; the Exif directory's own pointer is not followed.
  const t = tiff({
    ifd0: [exifPointer(0x7fffffff), exifPointer()],
    exif: [exifPointer('ifd0'), orientation(8), date(DATE_DIGITIZED, '2014:04:04 00:00:00')],
  });
  assert.deepEqual(readExif(t, false), { orientation: 1, date: '2014-04-04' });

  // The next-directory link of IFD0 (IFD1, the thumbnail) is never followed.
  const base = tiff({ ifd0: [orientation(2)] });
  const ifd1At = base.length;
  const linked = cat(base, be16(1), be16(ORIENTATION), be16(SHORT), be32(1), be16(7), [0, 0], be32(0));
  linked.set(be32(ifd1At), 8 + 2 + 12); // IFD0's next link
  assert.deepEqual(readExif(linked, false), { orientation: 2, date: '' });

  // Directory offsets out of range are ignored, without wrapping round.
  for (const at of [0, 4, 7, 0xffffffff, 0xfffffffe]) {
    const b = tiff({ ifd0: [orientation(3)] });
    b.set(be32(at), 4);
    assert.deepEqual(readExif(b, false), { orientation: 1, date: '' }, `IFD0 at ${at}`);
  }
  const sub = tiff({ ifd0: [exifPointer(0xfffffff0), orientation(4)] });
  assert.deepEqual(readExif(sub, false), { orientation: 4, date: '' });
});

test('readExif: a directory is examined for at most 4096 entries and no further than the block', () => {
  const filler = { tag: 0x010f, type: ASCII, count: 1, value: 0 };
  const withDateAt = (index) => tiff({
    ifd0: [...Array.from({ length: index }, () => filler), date(DATE_TIME, '2013:03:03 00:00:00')],
    count0: 65535,
  });
  assert.equal(readExif(withDateAt(4095), false).date, '2013-03-03');
  assert.equal(readExif(withDateAt(4096), false).date, '');

  // 65,535 entries claimed but only three present: the directory ends at the block's end.
  const short = tiff({ ifd0: [orientation(5), filler, filler], count0: 65535 });
  assert.deepEqual(readExif(short, false), { orientation: 5, date: '' });
  // An entry cut by the block's end ends the directory.
  const t = tiff({ ifd0: [filler, orientation(7)] });
  assert.deepEqual(readExif(t.subarray(0, 8 + 2 + 12 + 11), false), { orientation: 1, date: '' });
  assert.deepEqual(readExif(t.subarray(0, 8 + 2 + 24), false), { orientation: 7, date: '' });
});
