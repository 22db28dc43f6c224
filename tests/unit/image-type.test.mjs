import { test } from 'node:test';
import assert from 'node:assert/strict';
import { imageType, safeDimensions } from '../../src/app/media/image-type.js';
import { cat, be16, be32, le32, segment, SOI, PNG_SIGNATURE } from '../fixtures/exif-bytes.mjs';

const MISSING = 'Bild fehlt oder überschreitet 32 MiB.';
const WEBP_KIND = 'Unbekanntes WebP-Format.';
const SIZE = 'Ungültiges oder zu großes Bild (max. 65 Megapixel und 16.384 Pixel je Kante).';
const NOT_IMAGE = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild.';
const MiB = 1048576;

const pngHead = (w, h) => cat(PNG_SIGNATURE, be32(13), 'IHDR', be32(w), be32(h), [8, 6, 0, 0, 0], be32(0));
const le16 = (v) => [v & 0xff, (v >> 8) & 0xff];
const le24 = (v) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff];
const riff = (kind, payload) => cat('RIFF', le32(4 + 8 + payload.length), 'WEBP', kind, le32(payload.length), payload);
const vp8x = (w, h) => riff('VP8X', cat([0, 0, 0, 0], le24(w - 1), le24(h - 1)));
// "VP8 ": frame tag (3), start code (3), then 16-bit width and height; the top 2 bits are scale.
const vp8 = (wField, hField) => riff('VP8 ', cat([0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a], le16(wField), le16(hField), new Uint8Array(8)));
const vp8l = (w, h) => {
  const bits = ((w - 1) & 0x3fff) | (((h - 1) & 0x3fff) << 14);
  return riff('VP8L', cat([0x2f], le32(bits), new Uint8Array(8)));
};
const sof = (marker, w, h) => segment(marker, cat([8], be16(h), be16(w), [3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]));
const com = (n) => segment(0xfe, new Uint8Array(n));
const jpeg = (...parts) => cat(SOI, ...parts, com(16), [0xff, 0xd9]);

/** A JPEG whose frame header starts at byte `q`, behind comment segments. */
function frameAt(q, w = 640, h = 480) {
  const parts = [];
  let left = q - 2;
  while (left > 0) {
    let t = Math.min(left, 65537); // a segment of t bytes, 4 to 65,537
    if (left - t > 0 && left - t < 4) t -= 4;
    parts.push(com(t - 4));
    left -= t;
  }
  const b = cat(SOI, ...parts, sof(0xc0, w, h), [0xff, 0xd9]);
  assert.equal(b[q], 0xff);
  assert.equal(b[q + 1], 0xc0);
  return b;
}

async function outcome(bytes) {
  for (const data of [bytes, new Blob([bytes])]) {
    try {
      const type = await imageType(data);
      if (data instanceof Blob) return type;
    } catch (e) {
      if (!(data instanceof Blob)) continue;
      assert.equal(e.name, 'Notice', String(e));
      return e.message;
    }
  }
  return undefined;
}

test('imageType: PNG and the pixel limits', async () => {
  const cases = [
    [pngHead(1, 1), 'image/png'],
    [pngHead(16384, 3967), 'image/png'],
    [pngHead(3967, 16384), 'image/png'],
    [pngHead(16384, 3968), SIZE],
    [pngHead(16385, 1), SIZE],
    [pngHead(1, 16385), SIZE],
    [pngHead(0, 100), SIZE],
    [pngHead(100, 0), SIZE],
    [pngHead(0xffffffff, 0xffffffff), SIZE],
    [pngHead(8062, 8062), 'image/png'],
    [pngHead(8063, 8062), SIZE],
    [cat(PNG_SIGNATURE, be32(13), 'IHDX', be32(10), be32(10), new Uint8Array(9)), NOT_IMAGE],
  ];
  for (const [bytes, want] of cases) assert.equal(await outcome(bytes), want, String([...bytes.subarray(16, 24)]));
});

test('imageType: the size bounds of the data', async () => {
  const png = pngHead(10, 10);
  assert.equal(await outcome(png.subarray(0, 23)), MISSING);
  assert.equal(await outcome(png.subarray(0, 24)), 'image/png');
  assert.equal(await outcome(new Uint8Array(0)), MISSING);
  await assert.rejects(imageType(null), { message: MISSING });
  const full = new Uint8Array(32 * MiB);
  full.set(png);
  assert.equal(await outcome(full), 'image/png');
  const over = new Blob([full, new Uint8Array(1)]);
  await assert.rejects(imageType(over), { message: MISSING });
});

test('imageType: WebP size kinds', async () => {
  const cases = [
    ['VP8X adds 1', vp8x(16384, 3967), 'image/webp'],
    ['VP8X over the area', vp8x(16384, 3968), SIZE],
    ['VP8X over an edge', vp8x(16385, 1), SIZE],
    ['VP8X of 1 × 1', vp8x(1, 1), 'image/webp'],
    ['VP8 as stored', vp8(4000, 3000), 'image/webp'],
    ['VP8 cannot say 16384', vp8(16384, 100), SIZE],
    ['VP8 zero is zero, not one', vp8(0, 10), SIZE],
    ['VP8 scale bits are masked off', vp8(0xc000 | 100, 0x4000 | 100), 'image/webp'],
    ['VP8 14 bits allow 16383 at most', vp8(0x3fff, 3967), 'image/webp'],
    ['VP8 16383 × 3968 over the area', vp8(0x3fff, 3968), SIZE],
    ['VP8L adds 1 to each 14-bit field', vp8l(16384, 3967), 'image/webp'],
    ['VP8L over the area', vp8l(16384, 3968), SIZE],
    ['VP8L of 1 × 1', vp8l(1, 1), 'image/webp'],
    ['other first chunk', riff('ALPH', new Uint8Array(20)), WEBP_KIND],
    ['fewer than 30 bytes', vp8x(10, 10).subarray(0, 29), NOT_IMAGE],
    ['RIFF of another kind', cat('RIFF', le32(100), 'AVI ', 'LIST', new Uint8Array(20)), NOT_IMAGE],
  ];
  for (const [name, bytes, want] of cases) assert.equal(await outcome(bytes), want, name);
  // VP8L's height field starts at bit 14 of the word at 21: a width-only change must not move it.
  const a = vp8l(300, 200);
  const b = vp8l(16384, 200);
  assert.equal(a[25] >> 4, b[25] >> 4);
});

test('imageType: JPEG marker walk to the frame header', async () => {
  const app0 = segment(0xe0, cat('JFIF\0', [1, 1, 0, 0, 1, 0, 1, 0, 0]));
  const dht = segment(0xc4, new Uint8Array(20));
  const cases = [
    ['baseline', jpeg(app0, sof(0xc0, 4000, 3000)), 'image/jpeg'],
    ['progressive', jpeg(sof(0xc2, 10, 10)), 'image/jpeg'],
    ['DHT, JPG and DAC are no frame headers', jpeg(dht, segment(0xc8, new Uint8Array(10)), segment(0xcc, new Uint8Array(4)), sof(0xc1, 9, 9)), 'image/jpeg'],
    ['fill bytes before markers', cat(SOI, [0xff, 0xff, 0xff], app0, [0xff, 0xff], sof(0xc0, 100, 100)), 'image/jpeg'],
    ['restart markers and TEM', cat(SOI, [0xff, 0xd0, 0xff, 0xd7, 0xff, 0x01], sof(0xc0, 100, 100)), 'image/jpeg'],
    ['frame too large', jpeg(sof(0xc0, 16385, 10)), SIZE],
    ['frame of zero height', jpeg(sof(0xc0, 100, 0)), SIZE],
    ['start of scan before the frame', jpeg(segment(0xda, new Uint8Array(10)), sof(0xc0, 10, 10)), NOT_IMAGE],
    ['end of image before the frame', cat(SOI, [0xff, 0xd9], sof(0xc0, 10, 10), com(16)), NOT_IMAGE],
    ['length below 2', cat(SOI, [0xff, 0xe1, 0, 1], sof(0xc0, 10, 10), com(16)), NOT_IMAGE],
    ['no marker', cat(SOI, [0x00, 0x11], new Uint8Array(40)), NOT_IMAGE],
    ['frame header cut short', cat(SOI, com(20), [0xff, 0xc0, 0, 17, 8, 0, 10, 0]), NOT_IMAGE],
  ];
  for (const [name, bytes, want] of cases) assert.equal(await outcome(bytes), want, name);
});

test('imageType: the JPEG frame header must lie within the first 4 MiB', async () => {
  // q + 9 may reach the 4 MiB mark, not pass it.
  assert.equal(await outcome(frameAt(4 * MiB - 9)), 'image/jpeg');
  assert.equal(await outcome(frameAt(4 * MiB - 8)), NOT_IMAGE);
  assert.equal(await outcome(frameAt(5 * MiB)), NOT_IMAGE);
  assert.equal(await outcome(frameAt(3 * MiB, 20000, 20)), SIZE);
});

test('imageType: foreign data', async () => {
  const cases = [
    cat('GIF89a', new Uint8Array(40)),
    cat('Dies ist nur Text in einer Datei namens foto.jpg\n'),
    cat('%PDF-1.6\n', new Uint8Array(40)),
    cat([0x49, 0x49, 0x2a, 0], new Uint8Array(40)),
  ];
  for (const bytes of cases) assert.equal(await outcome(bytes), NOT_IMAGE);
});

test('safeDimensions', () => {
  const ok = [[1, 1], [16384, 3967], [3967, 16384], [16384, 1], [8062, 8062]];
  const bad = [[0, 1], [1, 0], [-1, 5], [16385, 1], [16384, 3968], [NaN, 10], [10, undefined], [8063, 8062]];
  for (const [w, h] of ok) assert.doesNotThrow(() => safeDimensions(w, h), `${w} × ${h}`);
  for (const [w, h] of bad) assert.throws(() => safeDimensions(w, h), { name: 'Notice', message: SIZE }, `${w} × ${h}`);
});
