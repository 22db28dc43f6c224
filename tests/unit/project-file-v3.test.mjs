// Version 3 beside version 2: the writer takes the lowest version that holds the project, and a
// project without marks of the new kinds, turns, cover page, photo index or e-mail quality is
// still written as the fixture that the version 2 writer made, without its file names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  PROJECT_HEAD, prepareManifest, writeProject, openProjectFile, INVALID, BAD_CAPTION,
} from '../../src/app/formats/project-file/index.js';
import { copyMark } from '../../src/app/model/marks.js';
import { imageBytes, manifest, validFile, mark, concat } from './project-file-fixtures.mjs';

const FIXTURE = new URL('../fixtures/files/project-v2.merkalobilder', import.meta.url);

/** The writer's whole output. */
async function written(project) {
  const writes = [];
  await writeProject(prepareManifest(project), (bytes) => { writes.push(bytes.slice()); });
  return concat(writes);
}

/** Reads a file and builds the project the writer takes, as opening does (no image decoding). */
async function reread(bytes) {
  const source = await openProjectFile(new Blob([bytes]));
  const { data } = source;
  const photos = [];
  for (const [i, entry] of data.photos.entries()) {
    photos.push({
      blob: await source.photo(i), caption: entry.caption, date: entry.date, marks: entry.marks.map(copyMark), turn: entry.turn ?? 0, name: entry.name ?? '',
    });
  }
  return {
    version: source.version,
    project: {
      header: { project: data.project, location: data.location, date: data.date, author: data.author },
      logo: source.logo ? { blob: source.logo } : null,
      options: { perPage: data.perPage, quality: data.quality, cover: data.cover ?? false, index: data.index ?? false },
      photos,
    },
  };
}

const photo = (over = {}, seed = 1) => ({
  blob: new Blob([imageBytes('image/jpeg', 40, seed)], { type: 'image/jpeg' }),
  caption: '', date: '', marks: [], turn: 0, name: '', ...over,
});
const header = { project: 'Halle 3', location: 'Köln', date: '2026-12-14', author: 'Jörg Müller' };
const options = { perPage: 4, quality: 'standard', cover: false, index: false };

const NEW_MARKS = [
  { type: 'number', color: 'red', x1: 0.2, y1: 0.3, x2: 0.4, y2: 0.5 },
  { type: 'label', color: 'yellow', x1: 0.1, y1: 0.1, x2: 0.1, y2: 0.1, text: 'Riss – Feuchte über 12 €, Maß' },
  { type: 'freehand', color: 'red', points: [0, 0, 0.25, 0.5, 1, 1] },
  { type: 'redact', x1: 0.5, y1: 0.5, x2: 0.9, y2: 0.7 },
];

test('a project without anything new is written byte for byte as the version 2 fixture, without file names', async () => {
  const fixture = new Uint8Array(readFileSync(FIXTURE));
  const { version, project } = await reread(fixture);
  assert.equal(version, 2);
  assert.deepEqual([project.options.cover, project.options.index, ...project.photos.map((p) => p.name)], [false, false, '', '', '']);
  assert.deepEqual(await written(project), fixture);
  const named = project.photos.map((p, i) => ({ ...p, name: `IMG_000${i}.JPG` }));
  assert.deepEqual(await written({ ...project, photos: named }), fixture);
});

test('a project with a new kind of mark, a turn, a cover page, a photo index or the e-mail quality is written as version 3 with its file names and reads back the same', async () => {
  const named = [photo({ name: 'IMG_0001.JPG' }), photo({ name: ` Ölgasse 3 – ${'ä'.repeat(230)}.jpeg` }, 2), photo({}, 3)];
  const cases = [
    ...NEW_MARKS.map((m) => [m.type, [photo({ marks: [mark(), m] })], options]),
    ['a turn', [photo(), photo({ turn: 3 }, 2)], options],
    ['a cover page', named, { ...options, cover: true }],
    ['a photo index', named, { ...options, index: true }],
    ['the e-mail quality', named, { ...options, quality: 'email' }],
  ];
  for (const [name, photos, opts] of cases) {
    const bytes = await written({ header, logo: null, options: opts, photos });
    assert.deepEqual(bytes.subarray(0, 16), PROJECT_HEAD, name);
    const { version, project } = await reread(bytes);
    assert.equal(version, 3, name);
    assert.deepEqual(project.options, opts, name);
    assert.deepEqual(project.photos.map((p) => p.name), photos.map((p) => p.name), name);
    assert.deepEqual(await written(project), bytes, `${name}: saved again, same bytes`);
  }

  const all = await written({ header, logo: null, options, photos: [photo({ marks: [...NEW_MARKS, mark()], turn: 1 }), photo({}, 2)] });
  const text = new TextDecoder().decode(all.subarray(20, 20 + new DataView(all.buffer).getUint32(16, true)));
  // Every photo entry carries `name` and `turn` last; each mark only its kind's members, in record order.
  assert.ok(text.includes('"version":3,'));
  assert.ok(text.includes('"quality":"standard","cover":false,"index":false,"photos":['), text);
  assert.ok(text.includes('"marks":[{"type":"number","color":"red","x1":0.2,"y1":0.3,"x2":0.4,"y2":0.5},{"type":"label","color":"yellow","x1":0.1,"y1":0.1,"x2":0.1,"y2":0.1,"text":"Riss – Feuchte über 12 €, Maß"},{"type":"freehand","color":"red","points":[0,0,0.25,0.5,1,1]},{"type":"redact","x1":0.5,"y1":0.5,"x2":0.9,"y2":0.7},'), text);
  assert.ok(text.includes('"marks":[],"name":"","turn":0}]}'), text);
});

test('the writer refuses what no version holds, naming the photo', async () => {
  const cases = [
    ['a label of 61 characters', { marks: [{ ...NEW_MARKS[1], text: 'x'.repeat(61) }] }, `Foto 1: ${INVALID}`],
    ['an empty label', { marks: [{ ...NEW_MARKS[1], text: '' }] }, `Foto 1: ${INVALID}`],
    ['a turn of 4', { turn: 4 }, `Foto 1: ${INVALID}`],
    ['a bad caption beside a new mark', { caption: '\u0007', marks: NEW_MARKS }, `Foto 1: ${BAD_CAPTION}`],
  ];
  for (const [name, over, expected] of cases) {
    assert.throws(() => prepareManifest({ header, logo: null, options, photos: [photo(over)] }), { message: expected }, name);
  }
});

test('damaged manifests of versions 2 and 3 are refused before any part is read', async () => {
  const v3 = (entry = {}, top = {}) => manifest({
    version: 3, cover: false, index: false, photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], name: '', turn: 0, ...entry }], ...top,
  });
  const without = (object, member) => Object.fromEntries(Object.entries(object).filter(([key]) => key !== member));
  const noCover = without(v3(), 'cover');
  const noName = without(v3().photos[0], 'name');
  const freehand = (n) => ({ type: 'freehand', color: 'red', points: Array(n).fill(0.5) });
  const good = [
    ['version 3 with every new kind', v3({ marks: NEW_MARKS, turn: 2 })],
    ['1000 freehand numbers', v3({ marks: [freehand(1000)] })],
    ['a label of 60 characters with a line break', v3({ marks: [{ ...NEW_MARKS[1], text: `${'ä'.repeat(58)}\r\n` }] })],
    ['cover, index, e-mail quality and a name of 255 characters', v3({ name: `\t${'ä'.repeat(250)}.jpg` }, { cover: true, index: true, quality: 'email' })],
  ];
  for (const [name, m] of good) assert.equal((await openProjectFile(new Blob([validFile(m)]))).version, 3, name);

  const bad = [
    ['an eighth photo member', v3({ file: 'x' })],
    ['no name', v3({}, { photos: [noName] })],
    ['a name of 256 characters', v3({ name: 'x'.repeat(256) })],
    ['a name with U+0007', v3({ name: 'a\u0007.jpg' })],
    ['a name with a line break', v3({ name: 'a\n.jpg' })],
    ['a name that is a number', v3({ name: 1 })],
    ['a cover of "true"', v3({}, { cover: 'true' })],
    ['an index of 1', v3({}, { index: 1 })],
    ['no cover', noCover],
    ['an unknown quality', v3({}, { quality: 'mail' })],
    ['no turn', manifest({ version: 3 })],
    ['turn 4', v3({ turn: 4 })],
    ['turn 1.5', v3({ turn: 1.5 })],
    ['a label of 61 characters', v3({ marks: [{ ...NEW_MARKS[1], text: 'x'.repeat(61) }] })],
    ['a label with U+0007', v3({ marks: [{ ...NEW_MARKS[1], text: 'a\u0007' }] })],
    ['1001 freehand numbers', v3({ marks: [freehand(1001)] })],
    ['1002 freehand numbers', v3({ marks: [freehand(1002)] })],
    ['an odd count of freehand numbers', v3({ marks: [freehand(5)] })],
    ['a freehand number above 1', v3({ marks: [{ ...freehand(4), points: [0, 0, 1.01, 0] }] })],
    ['an unknown kind', v3({ marks: [{ ...NEW_MARKS[0], type: 'star' }] })],
    ['a redaction with a colour', v3({ marks: [{ ...NEW_MARKS[3], color: 'red' }] })],
    ['a number mark without a colour', v3({ marks: [{ type: 'number', x1: 0, y1: 0, x2: 0, y2: 0 }] })],
    ['a thirteenth top-level member', { ...v3(), title: '' }],
    ['version 4', { ...v3(), version: 4 }],
    ['a new kind in version 2', manifest({ photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [NEW_MARKS[3]] }] })],
    ['a turn in version 2', manifest({ photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], turn: 0 }] })],
    ['a name in version 2', manifest({ photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], name: '' }] })],
    ['a cover in version 2', manifest({ cover: false })],
    ['the e-mail quality in version 2', manifest({ quality: 'email' })],
  ];
  for (const [name, m] of bad) {
    const file = validFile(m);
    const reads = [];
    const blob = new Blob([file]);
    const watched = { size: blob.size, slice: (a, b) => { reads.push(a); return blob.slice(a, b); } };
    await assert.rejects(openProjectFile(/** @type {any} */ (watched)), { message: INVALID }, name);
    // Only the head and the manifest were read.
    assert.deepEqual(reads, [0, 20], name);
  }
});
