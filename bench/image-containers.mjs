// Benchmark: the container walks on files made of very many small pieces, the worst the
// intake meets (32 MiB at most): JPEG headers of fill bytes or empty comment segments, a PNG of
// 2 million empty chunks, a WebP of 2 million empty chunks. Prints the time of the type check,
// the EXIF search, the completeness check and the EXIF-free copy, from bytes and from a Blob,
// best of three. Usage: node bench/image-containers.mjs
import { imageType } from '../src/app/media/image-type.js';
import { inspect, isComplete, withoutExif } from '../src/app/media/image-meta/index.js';

const MiB = 1048576;
const PIECES = 2_000_000;

function jpegFill() {
  const b = new Uint8Array(8 * MiB).fill(0xff);
  b[1] = 0xd8;
  return b;
}

function jpegComments() {
  const b = new Uint8Array(8 * MiB);
  b.set([0xff, 0xd8]);
  for (let i = 2; i + 4 <= b.length; i += 4) b.set([0xff, 0xfe, 0, 2], i);
  return b;
}

function pngChunks() {
  const b = new Uint8Array(8 + 12 * PIECES + 12);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  for (let i = 0; i < PIECES; i++) b.set([0, 0, 0, 0, 0x74, 0x45, 0x58, 0x74], 8 + 12 * i);
  b.set([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44], 8 + 12 * PIECES);
  return b;
}

function webpChunks() {
  const b = new Uint8Array(12 + 8 * PIECES);
  b.set([0x52, 0x49, 0x46, 0x46]);
  new DataView(b.buffer).setUint32(4, b.length - 8, true);
  b.set([0x57, 0x45, 0x42, 0x50], 8);
  for (let i = 0; i < PIECES; i++) b.set([0x41, 0x4c, 0x50, 0x48], 12 + 8 * i);
  return b;
}

async function best(run) {
  let fastest = Infinity;
  for (let i = 0; i < 3; i++) {
    const t = performance.now();
    try { await run(); } catch { /* refusals are results too */ }
    fastest = Math.min(fastest, performance.now() - t);
  }
  return `${fastest.toFixed(0).padStart(6)} ms`;
}

const files = [
  ['JPEG, 8 MiB of fill bytes', jpegFill(), null],
  ['JPEG, 2 M comment segments', jpegComments(), null],
  ['PNG, 2 M empty chunks', pngChunks(), { png: true, start: 8, stop: 20 }],
  ['WebP, 2 M empty chunks', webpChunks(), { png: false, start: 12, stop: 20 }],
];
console.log('file'.padEnd(30), 'source', '  imageType', '   inspect', 'isComplete', 'withoutExif');
for (const [name, bytes, chunk] of files) {
  for (const source of [bytes, new Blob([bytes])]) {
    const figures = [
      await best(() => imageType(source)),
      await best(() => inspect(source)),
      await best(() => isComplete(source)),
      chunk ? await best(() => withoutExif(source, { ...chunk, end: bytes.length })) : '         -',
    ];
    console.log(name.padEnd(30), (source instanceof Blob ? 'Blob ' : 'bytes').padEnd(6), figures.join('  '));
  }
}
