import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inspect, readImageMetadata, metadata, byteWindow, MAX_READS } from '../../src/app/media/image-meta/index.js';
import {
  tiff, withPreamble, cat, orientation, date, exifPointer, le32, be32,
  segment, app1, jpeg, SOS, SOI, png, pngChunk, IEND, webp, webpChunk, VP8L,
  DATE_ORIGINAL,
} from '../fixtures/exif-bytes.mjs';

const t6 = tiff({ ifd0: [orientation(6), exifPointer()], exif: [date(DATE_ORIGINAL, '2021:06:15 08:30:00')] });
const exif6 = withPreamble(t6);
const found6 = { orientation: 6, date: '2021-06-15' };
const none = { orientation: 1, date: '' };
const xmp = app1(cat('http://ns.adobe.com/xap/1.0/\0', '<x:xmpmeta/>'));
const com = (text) => segment(0xfe, cat(text));

/** Inspects bytes both as a Blob (the app's image data) and as a plain array. */
async function both(bytes) {
  const a = await inspect(new Blob([bytes]));
  const b = await inspect(bytes);
  assert.deepEqual(a, b);
  return a;
}

test('JPEG marker walk', async () => {
  const cases = [
    ['Exif APP1', jpeg(app1(exif6), SOS), found6],
    ['XMP first, Exif second', jpeg(xmp, app1(exif6), SOS), found6],
    ['Exif behind the start of scan', jpeg(SOS, app1(exif6)), none],
    ['Exif behind the end of image', cat(SOI, [0xff, 0xd9], app1(exif6)), none],
    ['TIFF without the preamble', jpeg(app1(t6), SOS), none],
    ['preamble-less APP1, then a real one', jpeg(app1(t6), app1(withPreamble(tiff({ ifd0: [orientation(3)] })))), { orientation: 3, date: '' }],
    ['fill bytes before markers', cat(SOI, [0xff, 0xff, 0xff], com('x'), [0xff, 0xff], app1(exif6)), found6],
    ['restart markers and TEM', cat(SOI, [0xff, 0xd0, 0xff, 0xd7, 0xff, 0x01], app1(exif6)), found6],
    ['APP0 and comment before', jpeg(segment(0xe0, cat('JFIF\0', [1, 1, 0, 0, 1, 0, 1, 0, 0])), com('hello'), app1(exif6)), found6],
    ['APP2 with Exif data is not a candidate', jpeg(segment(0xe2, exif6), SOS), none],
    ['stray byte instead of a marker', cat(SOI, [0x00], app1(exif6)), none],
    ['segment length below 2', cat(SOI, [0xff, 0xfe, 0x00, 0x01], app1(exif6)), none],
    ['segment length exactly 2', cat(SOI, [0xff, 0xfe, 0x00, 0x02], app1(exif6)), found6],
    ['segment running past the end', cat(SOI, app1(exif6).subarray(0, exif6.length + 3)), none],
    ['APP1 under 8 bytes skipped', jpeg(app1(cat('Exif', [0, 0, 0x4d])), app1(exif6)), found6],
  ];
  for (const [name, bytes, want] of cases) assert.deepEqual(await both(bytes), want, name);
});

test('PNG chunk walk', async () => {
  const c6 = (data) => pngChunk('eXIf', data);
  const start = 8 + 25; // signature and IHDR
  const cases = [
    ['eXIf with preamble', [], exif6],
    ['eXIf without preamble', [], t6],
    ['eXIf behind image data', [pngChunk('IDAT', new Uint8Array(1000))], t6],
  ];
  for (const [name, before, data] of cases) {
    const bytes = png(...before, c6(data), IEND);
    const at = start + before.reduce((n, c) => n + c.length, 0);
    const got = await both(bytes);
    assert.deepEqual(got, { ...found6, chunk: { png: true, start: at, stop: at + 12 + data.length, end: bytes.length } }, name);
  }
  const misses = [
    ['eXIf behind IEND', png(IEND, c6(exif6))],
    ['CRC missing at the end', png(pngChunk('eXIf', exif6, { crc: false }))],
    ['chunk longer than the file', png(pngChunk('IDAT', [], { length: 0xfffffff0 }), c6(exif6))],
    ['eXIf of garbage', png(c6(new Uint8Array(64)), IEND)],
    ['other chunk with EXIF content', png(pngChunk('zTXt', exif6), IEND)],
  ];
  for (const [name, bytes] of misses) assert.deepEqual(await both(bytes), none, name);
  // The last CRC byte present is enough.
  const tight = png(c6(exif6));
  assert.equal((await both(tight)).chunk.stop, tight.length);
});

test('WebP chunk walk, RIFF end and padding', async () => {
  const odd = withPreamble(tiff({ ifd0: [orientation(8)], exif: [] }));
  const oddData = odd.length % 2 ? odd : cat(odd, [0x20, 0x20, 0x20]);
  assert.equal(oddData.length % 2, 1);
  const vp8x = webpChunk('VP8X', [0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  const riffEnd = (b) => 8 + (b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24));

  {
    const b = webp([vp8x, VP8L, webpChunk('EXIF', exif6)]);
    const start = 12 + 18 + 14;
    assert.deepEqual(await both(b), { ...found6, chunk: { png: false, start, stop: start + 8 + exif6.length, end: b.length } });
  }
  {
    // An odd chunk is followed by its padding byte; the next chunk starts behind it.
    const b = webp([webpChunk('ICCP', [1, 2, 3]), webpChunk('EXIF', oddData), VP8L]);
    const start = 12 + 12;
    assert.deepEqual(await both(b), { orientation: 8, date: '', chunk: { png: false, start, stop: start + 8 + oddData.length + 1, end: b.length } });
  }
  {
    // Last chunk odd and without its padding byte: still read, stop = end.
    const b = webp([VP8L, webpChunk('EXIF', oddData, { pad: false })]);
    assert.equal(riffEnd(b), b.length);
    const got = await both(b);
    assert.equal(got.orientation, 8);
    assert.equal(got.chunk.stop, b.length);
    assert.equal(got.chunk.end, b.length);
  }
  {
    // A RIFF size smaller than the file: what lies behind the RIFF end is ignored.
    const inside = webp([VP8L]);
    const b = cat(inside, webpChunk('EXIF', exif6));
    assert.deepEqual(await both(b), none);
    // A RIFF end inside the EXIF data stops the walk; one right behind it keeps it, stop capped.
    const whole = webp([VP8L, webpChunk('EXIF', oddData)]);
    const cut = whole.slice();
    cut.set(le32(whole.length - 8 - 2), 4);
    assert.deepEqual(await both(cut), none);
    cut.set(le32(whole.length - 8 - 1), 4);
    const got = await both(cut);
    assert.deepEqual(got.chunk, { png: false, start: 12 + 14, stop: whole.length - 1, end: whole.length - 1 });
  }
  {
    // A RIFF size larger than the file is capped at the file size.
    const b = webp([VP8L, webpChunk('EXIF', exif6)], { riffSize: 0xffffffff });
    assert.equal((await both(b)).chunk.end, b.length);
  }
  const misses = [
    ['RIFF but not WEBP', cat('RIFF', le32(100), 'AVI ', webpChunk('EXIF', exif6))],
    ['EXIF chunk of garbage', webp([VP8L, webpChunk('EXIF', new Uint8Array(40))])],
    ['chunk length beyond the file', webp([webpChunk('VP8L', []).subarray(0, 4), le32(0xfffffff0), webpChunk('EXIF', exif6)])],
    ['lower-case exif code', webp([VP8L, webpChunk('exif', exif6)])],
  ];
  for (const [name, bytes] of misses) assert.deepEqual(await both(bytes), none, name);
});

test('an EXIF block above 2 MiB is skipped without being read, and the scan goes on', async () => {
  const big = new Uint8Array(3 * 1048576);
  big.set(exif6); // a valid header at its start must not be read either
  const files = [
    webp([webpChunk('VP8 ', new Uint8Array(500000)), webpChunk('EXIF', big), webpChunk('EXIF', exif6)]),
    png(pngChunk('IDAT', new Uint8Array(500000)), pngChunk('eXIf', big), pngChunk('eXIf', exif6), IEND),
  ];
  for (const bytes of files) {
    let read = 0;
    class CountingBlob extends Blob {
      slice(a, b, t) { read += Math.min(b ?? this.size, this.size) - (a ?? 0); return super.slice(a, b, t); }
    }
    const got = await inspect(new CountingBlob([bytes]));
    assert.equal(got.orientation, 6);
    assert.ok(read < 300000, `read ${read} of ${bytes.length} bytes`);
  }
  // 2 MiB exactly is still read.
  const limit = new Uint8Array(2097152);
  limit.set(exif6);
  assert.equal((await inspect(webp([webpChunk('EXIF', limit)]))).orientation, 6);
  const over = new Uint8Array(2097153);
  over.set(exif6);
  assert.equal((await inspect(webp([webpChunk('EXIF', over)]))).orientation, 1);
});

test('the 2048th read is served and the 2049th is not', async () => {
  // Reads: the 12-byte head, one per comment segment, the APP1 header, the APP1 block.
  const file = (comments) => jpeg(...Array.from({ length: comments }, () => [0xff, 0xfe, 0, 2]), app1(exif6));
  assert.deepEqual(await both(file(MAX_READS - 3)), found6);
  assert.deepEqual(await both(file(MAX_READS - 2)), none);
  // Fill bytes count like any read.
  const fill = (n) => cat(SOI, new Uint8Array(n).fill(0xff), app1(exif6));
  assert.deepEqual(await both(fill(MAX_READS - 3)), found6);
  assert.deepEqual(await both(fill(MAX_READS - 2)), none);

  // Requests outside the data are not counted.
  const { part } = byteWindow(new Uint8Array(100), 16);
  for (let i = 0; i < 5000; i++) assert.equal(await part(99, 2), undefined);
  for (let i = 0; i < MAX_READS; i++) assert.ok(await part(i % 90, 10));
  assert.equal(await part(0, 1), undefined);
});

test('byteWindow yields the requested bytes whatever its window size', async () => {
  const data = Uint8Array.from({ length: 1000 }, (_, i) => (i * 7) & 0xff);
  const requests = [[0, 12], [5, 100], [990, 10], [3, 1], [500, 500], [0, 1000], [999, 1], [1000, 0]];
  for (const size of [1, 7, 64, 73728]) {
    for (const source of [data, new Blob([data])]) {
      const { part } = byteWindow(source, size);
      for (const [at, n] of requests) assert.deepEqual(await part(at, n), data.subarray(at, at + n), `${size} ${at}+${n}`);
      assert.equal(await part(995, 6), undefined);
      assert.equal(await part(-1, 2), undefined);
    }
  }
});

test('small, foreign, truncated and damaged files never raise', async () => {
  const defaults = [
    ['11 bytes of JPEG', jpeg(app1(exif6)).subarray(0, 11)],
    ['GIF', cat('GIF89a', [1, 0, 1, 0, 0, 0, 0], app1(exif6))],
    ['empty', new Uint8Array(0)],
    ['text named .jpg', cat('Dies ist kein Bild, nur Text in einer Datei.')],
  ];
  for (const [name, bytes] of defaults) assert.deepEqual(await both(bytes), none, name);
  assert.deepEqual(await readImageMetadata(null), none);
  assert.deepEqual(await readImageMetadata(undefined), none);

  const valid = [
    jpeg(xmp, app1(exif6), SOS),
    png(pngChunk('eXIf', exif6), IEND),
    webp([VP8L, webpChunk('EXIF', exif6)]),
  ];
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
  for (const file of valid) {
    for (let n = 0; n <= file.length; n++) {
      const got = await inspect(file.subarray(0, n));
      assert.ok(got.orientation >= 1 && got.orientation <= 8 && typeof got.date === 'string');
    }
    for (let k = 0; k < 400; k++) {
      const b = file.slice();
      for (let j = 0; j < 4; j++) b[Math.floor(random() * b.length)] = Math.floor(random() * 256);
      const got = await inspect(b);
      assert.ok(got.orientation >= 1 && got.orientation <= 8 && /^(|\d{4}-\d\d-\d\d)$/.test(got.date));
    }
  }
});

test('one inspection per image object, shared and kept, also when reading fails', async () => {
  let reads = 0;
  class CountingBlob extends Blob {
    slice(a, b, t) { reads++; return super.slice(a, b, t); }
  }
  const image = new CountingBlob([jpeg(app1(exif6))], { type: 'image/jpeg' });
  const [a, b] = await Promise.all([readImageMetadata(image), metadata(image)]);
  assert.deepEqual(a, found6);
  assert.deepEqual(b, found6);
  assert.equal(await readImageMetadata(image).then(() => reads), 1);
  // The same bytes in another object are inspected on their own.
  assert.deepEqual(await readImageMetadata(new Blob([jpeg()])), none);

  const failure = new Error('unreadable');
  class BrokenBlob extends Blob {
    slice() { return { arrayBuffer: () => Promise.reject(failure) }; }
  }
  const broken = new BrokenBlob([new Uint8Array(64)]);
  await assert.rejects(readImageMetadata(broken), (e) => e === failure);
  await assert.rejects(metadata(broken), (e) => e === failure);
});
