// Real files written by ImageMagick and exiftool: the reader must agree with exiftool, and the
// EXIF-free copies must stay valid images with the same pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inspect, readImageMetadata, withoutExif } from '../../src/app/media/image-meta/index.js';
import { makeImage, exiftool, tempDir, decodedPixels, readBytes } from '../fixtures/images.mjs';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

let tmp;
before(() => { tmp = tempDir(); });
after(() => tmp.remove());

const FORMATS = ['jpeg', 'png', 'webp', 'webp-lossy'];
const blobOf = (file, type) => new Blob([readBytes(file)], { type });
const TYPE = { jpeg: 'image/jpeg', png: 'image/png', webp: 'image/webp', 'webp-lossy': 'image/webp' };

test('orientation and capture date agree with exiftool in every format and orientation', async () => {
  const made = [];
  for (const format of FORMATS) {
    for (let o = 1; o <= 8; o++) {
      const day = String(o + 10);
      made.push(makeImage(tmp.dir, {
        name: `${format}-${o}.${format.startsWith('webp') ? 'webp' : format}`,
        format, w: 48, h: 32, orientation: o, date: o % 4 === 0 ? undefined : `2024:03:${day} 09:15:00`,
      }));
    }
  }
  const facts = JSON.parse(exiftool(['-j', '-n', '-IFD0:Orientation', '-ExifIFD:DateTimeOriginal', ...made.map((m) => m.file)]));
  for (const [i, m] of made.entries()) {
    const want = {
      orientation: facts[i].Orientation ?? 1,
      date: facts[i].DateTimeOriginal ? String(facts[i].DateTimeOriginal).slice(0, 10).replaceAll(':', '-') : '',
    };
    assert.equal(want.orientation, m.orientation, `exiftool wrote ${m.name}`);
    assert.deepEqual(await readImageMetadata(blobOf(m.file, TYPE[m.format])), want, m.name);
  }
});

test('dates, thumbnails, GPS and XMP written by exiftool', async () => {
  const cases = [
    ['invalid original, valid digitized', ['-DateTimeOriginal=2023:02:29 10:00:00', '-ExifIFD:CreateDate=2023:02:28 10:00:00'], { orientation: 1, date: '2023-02-28' }],
    ['only the modify date', ['-IFD0:ModifyDate=1999:12:31 23:59:59'], { orientation: 1, date: '1999-12-31' }],
    ['all three dates', ['-IFD0:ModifyDate=2001:01:01 00:00:00', '-ExifIFD:CreateDate=2002:02:02 00:00:00', '-DateTimeOriginal=2003:03:03 00:00:00'], { orientation: 1, date: '2003-03-03' }],
    ['orientation in the thumbnail directory only', ['-IFD1:Orientation=6', '-IFD1:XResolution=72'], { orientation: 1, date: '' }],
    ['GPS beside orientation', ['-Orientation=8', '-GPSLatitude=52.52', '-GPSLatitudeRef=N', '-GPSLongitude=13.40', '-GPSLongitudeRef=E'], { orientation: 8, date: '' }],
    ['XMP beside EXIF', ['-XMP:Orientation=3', '-XMP:DateTimeOriginal=2010:10:10 10:10:10', '-Orientation=5', '-DateTimeOriginal=2011:11:11 11:11:11'], { orientation: 5, date: '2011-11-11' }],
    ['XMP only', ['-XMP:Orientation=3', '-XMP:DateTimeOriginal=2010:10:10 10:10:10'], { orientation: 1, date: '' }],
    ['little-endian EXIF', ['-ExifByteOrder=II', '-Orientation=7', '-DateTimeOriginal=2012:12:12 12:12:12'], { orientation: 7, date: '2012-12-12' }],
  ];
  for (const format of FORMATS) {
    for (const [name, tags, want] of cases) {
      const m = makeImage(tmp.dir, { name: `t-${cases.findIndex((c) => c[0] === name)}.${format.startsWith('webp') ? 'webp' : format}`, format, w: 16, h: 16, tags });
      const before = readBytes(m.file);
      const image = blobOf(m.file, TYPE[format]);
      assert.deepEqual(await readImageMetadata(image), want, `${format}: ${name}`);
      assert.deepEqual(new Uint8Array(await image.arrayBuffer()), before, 'bytes unchanged');
    }
  }
});

test('the EXIF-free copy of a PNG or WebP is a valid image with the same pixels and no EXIF', async () => {
  for (const format of ['png', 'webp', 'webp-lossy']) {
    for (const o of [3, 6]) {
      const ext = format === 'png' ? 'png' : 'webp';
      const m = makeImage(tmp.dir, { name: `w-${format}-${o}.${ext}`, format, w: 40, h: 24, orientation: o, date: '2020:02:02 02:02:02', alpha: format === 'png' });
      const image = blobOf(m.file, TYPE[format]);
      const { chunk } = await inspect(image);
      assert.ok(chunk, `${m.name}: EXIF chunk found`);
      const copy = new Uint8Array(await (await withoutExif(image, chunk)).arrayBuffer());
      const original = readBytes(m.file);
      assert.equal(copy.length, original.length - (chunk.stop - chunk.start), m.name);
      const out = path.join(tmp.dir, `copy-${m.name}`);
      writeFileSync(out, copy);

      const check = JSON.parse(exiftool(['-j', '-n', '-validate', '-warning', '-error', '-EXIF:all', out]))[0];
      assert.equal(check.Error, undefined, `${m.name}: ${check.Error}`);
      assert.equal(check.Warning, undefined, `${m.name}: ${check.Warning}`);
      assert.equal(check.Orientation, undefined, `${m.name}: no orientation left`);
      assert.deepEqual(await inspect(copy), { orientation: 1, date: '' });
      assert.deepEqual(decodedPixels(out), decodedPixels(m.file), `${m.name}: same pixels`);
      if (ext === 'webp') {
        const riff = copy[4] | (copy[5] << 8) | (copy[6] << 16) | (copy[7] << 24);
        assert.equal(riff, copy.length - 8, `${m.name}: RIFF size`);
        assert.equal(String.fromCharCode(...copy.subarray(12, 16)), 'VP8X');
        assert.equal(copy[20] & 0x08, 0, 'EXIF flag cleared');
        assert.equal(copy[20] & ~0x08, original[20] & ~0x08, 'other flags kept');
      }
    }
  }
});

test('withoutExif on hand-made WebP: EXIF first, last without padding, bytes behind the RIFF end', async () => {
  const { webp, webpChunk, VP8L, tiff, orientation, cat } = await import('../fixtures/exif-bytes.mjs');
  const odd = cat(tiff({ ifd0: [orientation(3)] }), [0]);
  const oddLen = odd.length % 2 ? odd : cat(odd, [0]);
  const cases = [
    ['EXIF before the image data', webp([webpChunk('EXIF', oddLen), VP8L]), webp([VP8L])],
    ['EXIF last, no padding', webp([VP8L, webpChunk('EXIF', oddLen, { pad: false })]), webp([VP8L])],
    ['EXIF last, padded', webp([VP8L, webpChunk('EXIF', oddLen)]), webp([VP8L])],
    ['junk behind the RIFF end', cat(webp([VP8L, webpChunk('EXIF', oddLen)]), [1, 2, 3]), webp([VP8L])],
  ];
  for (const [name, file, want] of cases) {
    const { chunk, orientation: o } = await inspect(file);
    assert.equal(o, 3, name);
    const copy = new Uint8Array(await (await withoutExif(file, chunk)).arrayBuffer());
    assert.deepEqual(copy, want, name);
  }
});

test('withoutExif leaves no EXIF chunk at all, however many the file has', async () => {
  const { png, pngChunk, IEND, webp, webpChunk, VP8L, tiff, orientation, withPreamble, cat } = await import('../fixtures/exif-bytes.mjs');
  const turn = (o) => tiff({ ifd0: [orientation(o)] });
  const IDAT = pngChunk('IDAT', [1, 2, 3, 4, 5]);
  const text = pngChunk('tEXt', cat('a', [0], 'b'));
  const vp8x = webpChunk('VP8X', [0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  const cases = [
    ['PNG, one', png(pngChunk('eXIf', turn(6)), IDAT, IEND), png(IDAT, IEND)],
    ['PNG, two before the image data', png(pngChunk('eXIf', turn(6)), pngChunk('eXIf', turn(6)), IDAT, IEND), png(IDAT, IEND)],
    ['PNG, three, one behind the image data', png(pngChunk('eXIf', turn(6)), text, pngChunk('eXIf', withPreamble(turn(3))), IDAT, pngChunk('eXIf', turn(8)), IEND), png(text, IDAT, IEND)],
    ['PNG, a broken one before the valid one', png(pngChunk('eXIf', cat('XX', [0, 0, 0, 0, 0, 0])), pngChunk('eXIf', turn(6)), IDAT, IEND), png(IDAT, IEND)],
    ['WebP, one', webp([vp8x, webpChunk('EXIF', turn(6)), VP8L]), webp([webpChunk('VP8X', new Array(10).fill(0)), VP8L])],
    ['WebP, two', webp([vp8x, webpChunk('EXIF', turn(6)), VP8L, webpChunk('EXIF', turn(6))]), webp([webpChunk('VP8X', new Array(10).fill(0)), VP8L])],
    ['WebP, three, the first right behind the header', webp([webpChunk('EXIF', turn(6)), webpChunk('EXIF', cat(turn(6), [0])), VP8L, webpChunk('EXIF', turn(6))]), webp([VP8L])],
  ];
  for (const [name, file, want] of cases) {
    const { chunk, orientation: o } = await inspect(file);
    assert.equal(o, 6, name);
    const copy = new Uint8Array(await (await withoutExif(new Blob([file]), chunk)).arrayBuffer());
    assert.deepEqual(copy, want, name);
    assert.deepEqual(await inspect(copy), { orientation: 1, date: '' }, name);
  }
  // A file made of EXIF chunks is no photo: its copy is refused rather than assembled from
  // millions of pieces.
  const many = png(...Array(65).fill(pngChunk('eXIf', turn(6))), IDAT, IEND);
  await assert.rejects(withoutExif(new Blob([many]), (await inspect(many)).chunk));
  const enough = png(...Array(64).fill(pngChunk('eXIf', turn(6))), IDAT, IEND);
  assert.deepEqual(new Uint8Array(await (await withoutExif(new Blob([enough]), (await inspect(enough)).chunk)).arrayBuffer()), png(IDAT, IEND));
});
