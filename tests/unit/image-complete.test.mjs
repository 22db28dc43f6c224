// Cut-off image data is found before decoding (decoders show it blank without an error).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { isComplete, assertComplete } from '../../src/app/media/image-meta/index.js';
import { cat, segment, app1, SOI, EOI, SOS, le32, png, pngChunk, IEND, webp, webpChunk, VP8L } from '../fixtures/exif-bytes.mjs';
import { convert, exiftool, tempDir, readBytes } from '../fixtures/images.mjs';

let tmp;
/** @type {Record<string, Uint8Array>} */
const real = {};

before(() => {
  tmp = tempDir('merkalo-complete-');
  const make = (name, args) => {
    const file = path.join(tmp.dir, name);
    convert(['-seed', '7', '-size', '320x240', 'plasma:', '+noise', 'Random', ...args, file]);
    real[name] = readBytes(file);
  };
  make('base.jpg', ['-quality', '90']);
  make('prog.jpg', ['-quality', '90', '-interlace', 'Plane']);
  make('pic.png', ['-define', 'png:exclude-chunks=date,time']);
  make('lossless.webp', ['-define', 'webp:lossless=true']);
  make('lossy.webp', ['-quality', '80']);
  make('alpha.webp', ['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%', '+channel', '-quality', '80']);
  // A JPEG carrying an EXIF thumbnail: its end marker lies in the metadata, before the scan.
  const thumb = path.join(tmp.dir, 'thumb.jpg');
  convert(['-size', '64x48', 'gradient:red-blue', thumb]);
  const withThumb = path.join(tmp.dir, 'thumbed.jpg');
  convert(['-seed', '3', '-size', '320x240', 'plasma:', withThumb]);
  exiftool(['-q', '-overwrite_original', `-ThumbnailImage<=${thumb}`, withThumb]);
  real['thumbed.jpg'] = readBytes(withThumb);
});

after(() => tmp?.remove());

/** The verdict, the same for a Blob and for plain bytes, whatever the slice size. */
async function complete(bytes) {
  const verdicts = [];
  // Tiny slices put marker and chunk boundaries across slice ends.
  for (const slice of bytes.length < 5000 ? [undefined, 5, 333] : [undefined, 333, 4099]) {
    verdicts.push(await isComplete(new Blob([bytes]), slice), await isComplete(bytes, slice));
  }
  assert.ok(verdicts.every((v) => v === verdicts[0]), `verdicts differ: ${verdicts}`);
  return verdicts[0];
}

/** @param {Uint8Array} bytes @param {number[]} marker */
function lastIndex(bytes, marker) {
  for (let i = bytes.length - marker.length; i >= 0; i--) {
    if (marker.every((v, j) => bytes[i + j] === v)) return i;
  }
  return -1;
}

test('real JPEG files, complete, cut off and with data behind the end', async () => {
  const base = real['base.jpg'];
  const prog = real['prog.jpg'];
  const thumbed = real['thumbed.jpg'];
  const scans = (b) => { let n = 0; for (let i = 0; i + 1 < b.length; i++) if (b[i] === 0xff && b[i + 1] === 0xda) n++; return n; };
  assert.ok(scans(prog) > 1, 'the progressive file has several scans');
  const thumbEnd = thumbed.indexOf(0xd9, thumbed.indexOf(0xe1) + 100);
  assert.ok(thumbed[thumbEnd - 1] === 0xff && thumbEnd < lastIndex(thumbed, [0xff, 0xda]), 'thumbnail end marker before the scan');
  const lastScan = lastIndex(prog, [0xff, 0xda]);
  const cases = [
    ['baseline', base, true],
    ['the first 3000 bytes', base.subarray(0, 3000), false],
    ['cut inside the headers', base.subarray(0, 100), false],
    ['cut in the middle of the scan', base.subarray(0, base.length >> 1), false],
    ['cut just before the end marker', base.subarray(0, base.length - 2), false],
    ['cut inside the end marker', base.subarray(0, base.length - 1), false],
    ['a video appended behind the end', cat(base, 'ftypmp42', new Uint8Array(5000).fill(0xff), [0xff, 0xd9]), true],
    ['progressive', prog, true],
    ['progressive cut before its last scan', prog.subarray(0, lastScan), false],
    ['progressive cut inside its last scan', prog.subarray(0, lastScan + 40), false],
    ['progressive cut just before the end marker', prog.subarray(0, prog.length - 2), false],
    ['EXIF thumbnail', thumbed, true],
    ['EXIF thumbnail, cut inside the scan', thumbed.subarray(0, thumbed.length - 200), false],
  ];
  for (const [name, bytes, want] of cases) assert.equal(await complete(bytes), want, name);
});

test('JPEG marker rules in the entropy-coded data', async () => {
  const SOF = segment(0xc0, [8, 0, 8, 0, 8, 1, 1, 0x11, 0]);
  const head = cat(SOI, SOF, SOS);
  const cases = [
    ['end marker straight after the scan', cat(head, [1, 2, 3], EOI), true],
    ['stuffed FF 00, then D9 as data', cat(head, [1, 0xff, 0x00, 0xd9, 4]), false],
    ['stuffed FF 00, then the end', cat(head, [0xff, 0x00, 0xff, 0xd9]), true],
    ['restart markers', cat(head, [5, 0xff, 0xd0, 6, 0xff, 0xd7, 7], EOI), true],
    ['fill bytes before the end marker', cat(head, [8, 0xff, 0xff, 0xff, 0xd9]), true],
    ['tables between scans hold FF D9', cat(head, [9], segment(0xc4, [0xff, 0xd9, 0, 0]), SOS, [10]), false],
    ['tables between scans, then the end', cat(head, [9], segment(0xc4, [0xff, 0xd9, 0, 0]), SOS, [10], EOI), true],
    ['a segment between scans running past the end', cat(head, [9], segment(0xc4, new Uint8Array(50)).subarray(0, 20)), false],
    ['thumbnail end marker in APP1, cut scan', cat(SOI, app1(cat('Exif\0\0', SOI, [0xff, 0xd9])), SOF, SOS, [1, 2]), false],
    ['thumbnail end marker in APP1, whole file', cat(SOI, app1(cat('Exif\0\0', SOI, [0xff, 0xd9])), SOF, SOS, [1, 2], EOI), true],
    ['end marker before any scan', cat(SOI, SOF, EOI, new Uint8Array(20)), false],
    ['segment length below 2', cat(SOI, [0xff, 0xe0, 0, 1], SOS, EOI), false],
    ['no end marker at all', cat(head, new Uint8Array(64).fill(0x55)), false],
  ];
  for (const [name, bytes, want] of cases) assert.equal(await complete(bytes), want, name);
});

test('PNG chunks must reach IEND', async () => {
  const pic = real['pic.png'];
  const iend = lastIndex(pic, [0x49, 0x45, 0x4e, 0x44]) - 4;
  const cases = [
    ['complete', pic, true],
    ['cut inside the image data', pic.subarray(0, pic.length >> 1), false],
    ['cut just before IEND', pic.subarray(0, iend), false],
    ['cut inside IEND', pic.subarray(0, pic.length - 1), false],
    ['cut inside the first chunks', pic.subarray(0, 40), false],
    ['trailing bytes behind IEND', cat(pic, new Uint8Array(300).fill(7)), true],
    ['IEND letters inside a chunk do not count', png(pngChunk('tEXt', cat('IEND', new Uint8Array(8))), pngChunk('IDAT', new Uint8Array(20))), false],
    ['a chunk longer than the file', png(pngChunk('IDAT', new Uint8Array(10), { length: 1000 }), IEND), false],
    ['built, complete', png(pngChunk('IDAT', new Uint8Array(10)), IEND), true],
  ];
  for (const [name, bytes, want] of cases) assert.equal(await complete(bytes), want, name);
});

test('WebP: the RIFF container fits the file and holds the image chunk', async () => {
  /** Sets the RIFF size so that the container ends at `end`. */
  const riffTo = (bytes, end) => { const b = Uint8Array.from(bytes); b.set(le32(end - 8), 4); return b; };
  const cases = [];
  for (const name of ['lossless.webp', 'lossy.webp', 'alpha.webp']) {
    const b = real[name];
    cases.push(
      [`${name} complete`, b, true],
      [`${name} cut in half`, b.subarray(0, b.length >> 1), false],
      [`${name} one byte short`, b.subarray(0, b.length - 2), false],
      [`${name} cut in half, RIFF size made to fit`, riffTo(b.subarray(0, b.length >> 1), b.length >> 1), false],
      [`${name} with bytes behind the RIFF end`, cat(b, new Uint8Array(99)), true],
    );
  }
  const odd = webpChunk('VP8L', [0x2f, 0, 0, 0, 0], { pad: false });
  cases.push(
    ['built, complete', webp([VP8L]), true],
    ['no image chunk', webp([webpChunk('VP8X', new Uint8Array(10))]), false],
    ['only the padding byte of the last chunk missing', webp([odd], { riffSize: 4 + odd.length + 1 }), true],
    ['RIFF size two bytes beyond the file', webp([odd], { riffSize: 4 + odd.length + 2 }), false],
  );
  for (const [name, bytes, want] of cases) assert.equal(await complete(bytes), want, name);
});

test('assertComplete raises for cut-off data and leaves other data to the decoder', async () => {
  const base = real['base.jpg'];
  await assertComplete(new Blob([base]));
  await assert.rejects(assertComplete(new Blob([base.subarray(0, 3000)])));
  const cut = new Blob([real['pic.png'].subarray(0, 500)]);
  await assert.rejects(assertComplete(cut));
  await assert.rejects(assertComplete(cut), 'the verdict is kept for the same image');
  await assertComplete(new Blob(['GIF89a, not one of ours']));
});
