// Writing the version 2 container and reading it back, at the level of bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PROJECT_HEAD, PROJECT_END, prepareManifest, writeProject, openProjectFile, INVALID, TOO_MUCH_DATA, BAD_CAPTION,
} from '../../src/app/formats/project-file/index.js';
import { imageBytes, mark, concat, bytesOfBlob } from './project-file-fixtures.mjs';

const header = { project: 'Wohnhaus Bergstraße', location: 'Köln, Ölgasse 3', date: '2026-12-14', author: 'Jörg Müller' };
const options = { perPage: 2, quality: 'high' };

const photo = (type, n, seed, over = {}) => ({
  blob: new Blob([imageBytes(type, n, seed)], { type }),
  thumb: null,
  date: '',
  caption: '',
  marks: [],
  turn: 0,
  ...over,
});

/** Runs the writer and keeps each write as it came, plus the progress calls. */
async function write(prepared) {
  const writes = [];
  const steps = [];
  await writeProject(prepared, async (bytes) => { writes.push(bytes.slice()); }, (...args) => steps.push(args));
  return { writes, steps, file: concat(writes) };
}

test('a project is written as head, manifest, logo, photos and end marker, and reads back', async () => {
  const logo = { blob: new Blob([imageBytes('image/png', 40, 9)], { type: 'image/png' }) };
  const photos = [
    photo('image/jpeg', 100, 1, { caption: 'Riss in der Außenwand\nÄußerst dringend', date: '2026-03-01', marks: [mark(), mark({ type: 'ellipse', color: 'yellow' })] }),
    photo('image/png', 60, 2, { caption: 'Tab\tund Wagenrücklauf\r' }),
    photo('image/webp', 70, 3, { marks: [mark({ type: 'rect', x1: 0.8, y1: 0.8, x2: 0.2, y2: 0.2 })] }),
  ];
  const prepared = prepareManifest({ header, logo, options, photos });
  const { writes, steps, file } = await write(prepared);

  // Logo and photos are read at once and go out as that one block.
  assert.deepEqual(writes.map((w) => w.length), [20, prepared.body.length, 40 + 100 + 60 + 70, 16]);
  assert.deepEqual(steps, [[0, 3], [1, 3], [2, 3], []]);
  assert.deepEqual(file.subarray(0, 16), PROJECT_HEAD);
  assert.equal(new DataView(file.buffer).getUint32(16, true), prepared.body.length);
  assert.deepEqual(file.subarray(file.length - 16), PROJECT_END);

  // Compact JSON, members in their order, umlauts as UTF-8 rather than escapes.
  const text = new TextDecoder().decode(prepared.body);
  assert.ok(text.startsWith('{"format":"MerkaloBilder","version":2,"project":"Wohnhaus Bergstraße","location":"Köln, Ölgasse 3","date":"2026-12-14","author":"Jörg Müller","logo":{"type":"image/png","size":40},"perPage":2,"quality":"high","photos":[{"type":"image/jpeg","size":100,"caption":"Riss in der Außenwand\\nÄußerst dringend","date":"2026-03-01","marks":[{"type":"arrow","color":"red","x1":0,"y1":0.25,"x2":1,"y2":0.5}'), text);

  const source = await openProjectFile(new Blob([file]));
  assert.equal(source.version, 2);
  assert.deepEqual(source.data, JSON.parse(text));
  assert.deepEqual(await bytesOfBlob(source.logo), await bytesOfBlob(logo.blob));
  assert.equal(source.logo.type, 'image/png');
  for (const [i, p] of photos.entries()) {
    const got = await source.photo(i);
    assert.equal(got.type, p.blob.type);
    assert.deepEqual(await bytesOfBlob(got), await bytesOfBlob(p.blob), `photo ${i} bytes identical`);
  }
});

test('a project without logo and photos is head, manifest and end marker', async () => {
  const prepared = prepareManifest({ header: { project: '', location: '', date: '', author: '' }, logo: null, options: { perPage: 4, quality: 'standard' }, photos: [] });
  const { writes, steps, file } = await write(prepared);
  assert.equal(writes.length, 3);
  assert.deepEqual(steps, [[]]);
  assert.equal(file.length, 20 + prepared.body.length + 16);
  const source = await openProjectFile(new Blob([file]));
  assert.deepEqual(source.data.photos, []);
  assert.equal(source.logo, null);
});

test('the writer refuses what the readers would refuse, before writing anything, naming the photo', () => {
  const ok = () => photo('image/jpeg', 30, 1);
  const cases = [
    ['caption with U+0007', { photos: [ok(), photo('image/jpeg', 30, 1, { caption: 'Glocke\u0007' })] }, `Foto 2: ${BAD_CAPTION}`],
    ['caption of 181 characters', { photos: [photo('image/jpeg', 30, 1, { caption: 'x'.repeat(181) })] }, `Foto 1: ${BAD_CAPTION}`],
    ['151 marks', { photos: [photo('image/jpeg', 30, 1, { marks: Array.from({ length: 151 }, () => mark()) })] }, `Foto 1: ${INVALID}`],
    ['a mark outside the picture', { photos: [photo('image/jpeg', 30, 1, { marks: [mark({ x2: 1.2 })] })] }, `Foto 1: ${INVALID}`],
    ['a mark with an extra member', { photos: [photo('image/jpeg', 30, 1, { marks: [{ ...mark(), width: 3 }] })] }, `Foto 1: ${INVALID}`],
    ['501 photos', { photos: Array.from({ length: 501 }, ok) }, INVALID],
    ['a photo of 23 bytes', { photos: [photo('image/jpeg', 23, 1)] }, `Foto 1: ${INVALID}`],
    ['a photo typed image/gif', { photos: [{ ...ok(), blob: new Blob([imageBytes('image/jpeg', 30)], { type: 'image/gif' }) }] }, `Foto 1: ${INVALID}`],
    ['a photo date that does not exist', { photos: [photo('image/jpeg', 30, 1, { date: '2026-02-30' })] }, `Foto 1: ${INVALID}`],
    ['a logo above 2 MiB', { logo: { blob: new Blob([new Uint8Array(2 * 1048576 + 1)], { type: 'image/png' }) } }, INVALID],
    ['a project name of 91 characters', { header: { ...header, project: 'x'.repeat(91) } }, INVALID],
    ['a line break in the author', { header: { ...header, author: 'a\nb' } }, INVALID],
    ['perPage 3', { options: { perPage: 3, quality: 'high' } }, INVALID],
  ];
  for (const [name, over, message] of cases) {
    const project = { header, logo: null, options, photos: [ok()], ...over };
    assert.throws(() => prepareManifest(project), { name: 'Notice', message }, name);
  }
  // Exactly 90 and 180 characters, tab and line breaks in captions are fine.
  prepareManifest({ header: { ...header, project: 'x'.repeat(90) }, logo: null, options, photos: [photo('image/jpeg', 30, 1, { caption: '\t\r\n' + 'x'.repeat(177) })] });
});

test('photos above 2 GiB in all are refused with their own message', () => {
  // Blob-shaped stand-ins: only type and size matter before anything is written.
  const big = { type: 'image/jpeg', size: 32 * 1048576 };
  const photos = Array.from({ length: 65 }, () => ({ blob: big, caption: '', date: '', marks: [], turn: 0 }));
  assert.throws(() => prepareManifest({ header, logo: null, options, photos }), { message: TOO_MUCH_DATA });
  assert.doesNotThrow(() => prepareManifest({ header, logo: null, options, photos: photos.slice(1) }));
});

test('the list is copied when prepared; a failing read of a photo stops the writer', async () => {
  const photos = [photo('image/jpeg', 30, 1), photo('image/jpeg', 40, 2)];
  const prepared = prepareManifest({ header, logo: null, options, photos });
  photos.pop();
  const { writes } = await write(prepared);
  assert.deepEqual(writes.map((w) => w.length), [20, prepared.body.length, 30 + 40, 16], 'both photos written');

  const broken = { type: 'image/jpeg', size: 30, arrayBuffer: () => Promise.reject(new Error('gone')) };
  const failing = prepareManifest({ header, logo: null, options, photos: [{ blob: broken, caption: '', date: '', marks: [], turn: 0 }] });
  const seen = [];
  await assert.rejects(writeProject(failing, async (b) => { seen.push(b.length); }), { name: 'Notice', message: 'Foto 1: Die Bilddatei lässt sich nicht mehr lesen.' });
  assert.deepEqual(seen, [20, failing.body.length], 'no end marker after a failed part');
});

test('neighbouring parts are read at once, each run while the one before is written, and let go only after its write', async () => {
  // Every read of image data is seen: how many run at once, and how large each is.
  let reading = 0;
  let most = 0;
  const order = [];
  const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    reading += 1;
    most = Math.max(most, reading);
    order.push(`read ${this.size}`);
    await new Promise((done) => setTimeout(done, 5));
    reading -= 1;
    return read.call(this);
  };
  const M = 1048576;
  const sizes = [12 * M, 12 * M, 12 * M, 30 * M, 100];
  const logo = { blob: new Blob([imageBytes('image/png', 40, 9)], { type: 'image/png' }) };
  const photos = sizes.map((n, i) => photo('image/jpeg', n, i + 1));
  const prepared = prepareManifest({ header, logo, options, photos });
  const kept = [];
  const file = [];
  const steps = [];
  let writing = 0;
  let busiest = 0;
  try {
    await writeProject(prepared, async (bytes) => {
      order.push(`write ${bytes.length}`);
      kept.push(bytes);
      writing += 1;
      busiest = Math.max(busiest, writing);
      // A target still busy with the block: its bytes must stay as they are until it returns.
      // Blocks are taken in the order of the calls, as every target does.
      const at = file.length;
      file.push(null);
      await new Promise((done) => setTimeout(done, 10));
      file[at] = bytes.slice();
      writing -= 1;
    }, (...args) => steps.push(args));
  } finally {
    Blob.prototype.arrayBuffer = read;
  }
  assert.equal(most, 1, 'one read at a time');
  // Up to 32 MiB of neighbours in one read, written as one block; the next run is read while the
  // one before is written, and two runs' writes are under way at once.
  assert.deepEqual(order, [
    `read ${40 + 24 * M}`, 'write 20', `write ${prepared.body.length}`,
    `read ${12 * M}`, `write ${40 + 24 * M}`,
    `read ${30 * M + 100}`, `write ${12 * M}`,
    `write ${30 * M + 100}`,
    'write 16',
  ]);
  assert.equal(busiest, 2, 'two runs written at once, never more');
  assert.deepEqual(steps, [[0, 5], [1, 5], [2, 5], [3, 5], [4, 5], []]);
  const expected = [prepared.head, prepared.body, imageBytes('image/png', 40, 9), ...sizes.map((n, i) => imageBytes('image/jpeg', n, i + 1)), PROJECT_END];
  assert.ok(Buffer.from(concat(file)).equals(Buffer.from(concat(expected))), 'the file holds every part as given');
  // The image parts' memory is given back once written, where the engine can; the writer's own
  // parts are left alone.
  const gone = typeof (/** @type {any} */ (ArrayBuffer.prototype)).transfer === 'function';
  assert.deepEqual(kept.map((b) => b.length), [20, prepared.body.length, ...(gone ? [0, 0, 0] : [40 + 24 * M, 12 * M, 30 * M + 100]), 16]);
});

test('the manifest is written in the order the file description gives, and read in any order', async () => {
  const readme = await import('node:fs/promises').then((fs) => fs.readFile(new URL('../../docs/project-file.md', import.meta.url), 'utf8'));
  const sentence = /The manifest of version 2 is an object with exactly these ten members, (?:written )?in this order:([\s\S]*?)Version 3 has twelve/.exec(readme);
  assert.ok(sentence, 'the file description gives the order of version 2');
  const prepared = prepareManifest({ header, logo: null, options, photos: [photo('image/jpeg', 30, 1)] });
  const written = Object.keys(prepared.manifest);
  // The members in the order the description first names them.
  const named = [...new Set([...sentence[1].matchAll(/`([a-zA-Z]+)`/g)].map((m) => m[1]))].filter((n) => written.includes(n));
  assert.deepEqual(written, ['format', 'version', 'project', 'location', 'date', 'author', 'logo', 'perPage', 'quality', 'photos']);
  assert.deepEqual(named, written);

  // The members of the manifest, a photo entry and a mark turned round: the same project.
  const reverse = (o) => Object.fromEntries(Object.entries(o).reverse());
  const turned = reverse({ ...prepared.manifest, photos: prepared.manifest.photos.map((p) => reverse({ ...p, marks: [reverse(mark())] })) });
  const body = new TextEncoder().encode(JSON.stringify(turned));
  const length = new Uint8Array(4);
  new DataView(length.buffer).setUint32(0, body.length, true);
  const file = concat([PROJECT_HEAD, length, body, await bytesOfBlob(prepared.photos[0]), PROJECT_END]);
  const opened = await openProjectFile(new Blob([file]));
  assert.equal(opened.data.project, header.project);
  assert.deepEqual(opened.data.photos[0].marks, [mark()]);
  assert.deepEqual(await bytesOfBlob(await opened.photo(0)), await bytesOfBlob(prepared.photos[0]));
});
