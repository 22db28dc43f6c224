// Version 4 beside versions 2 and 3: written only when the project has a plan, with the plans'
// bytes after the photos' and each photo's position naming its plan by index; read with the same
// strictness, every damaged manifest refused before any part is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PROJECT_END, prepareManifest, writeProject, openProjectFile, placesOf, validateProject, INVALID, INCOMPLETE, TOO_MUCH_DATA,
} from '../../src/app/formats/project-file/index.js';
import { imageBytes, manifest, validFile, container, concat, bytesOfBlob } from './project-file-fixtures.mjs';

const header = { project: 'Halle 3', location: 'Köln', date: '2026-12-14', author: 'Jörg Müller' };
const options = { perPage: 4, quality: 'standard', cover: false, index: false };
const blobOf = (type, n, seed) => new Blob([imageBytes(type, n, seed)], { type });
const photo = (seed, over = {}) => ({ blob: blobOf('image/jpeg', 40 + seed, seed), caption: '', date: '', marks: [], turn: 0, name: '', ...over });
const plan = (name, type, n, seed, page = 1) => ({ blob: blobOf(type, n, seed), name, page, picture: null, width: 40, height: 30 });

/** The writer's whole output. */
async function written(project) {
  const writes = [];
  await writeProject(prepareManifest(project), (bytes) => { writes.push(bytes.slice()); });
  return concat(writes);
}

const manifestOf = (bytes) => JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + new DataView(bytes.buffer).getUint32(16, true))));

test('a project with plans is written as version 4: plans in the manifest, their bytes after the photos, and it reads back', async () => {
  const plans = [plan('Erdgeschoss', 'image/png', 60, 7), plan('Lageplan „Nord“', 'application/pdf', 80, 8, 3)];
  const photos = [
    photo(1, { position: { plan: plans[1], x: 0.25, y: 1, angle: 359 } }),
    photo(2),
    photo(3, { position: { plan: plans[0], x: 0, y: 0.5, angle: 0 } }),
  ];
  const project = { header, logo: null, options, photos, plans };
  const prepared = prepareManifest(project);
  const bytes = await written(project);
  const text = new TextDecoder().decode(prepared.body);
  assert.ok(text.includes('"version":4,'), text);
  assert.ok(text.includes('"index":false,"plans":[{"name":"Erdgeschoss","type":"image/png","size":60,"page":1},{"name":"Lageplan „Nord“","type":"application/pdf","size":80,"page":3}],"photos":['), text);
  assert.ok(text.includes('"name":"","turn":0,"position":{"plan":1,"x":0.25,"y":1,"angle":359}},'), text);
  assert.ok(text.includes('"turn":0,"position":null},'), text);

  // The parts as the documentation gives them: photos, then plans, then the end marker.
  const places = placesOf(prepared);
  assert.deepEqual(places.plans, [20 + prepared.body.length + 41 + 42 + 43, 20 + prepared.body.length + 41 + 42 + 43 + 60]);
  assert.equal(places.size, bytes.length);
  assert.deepEqual(bytes.subarray(places.plans[1], places.plans[1] + 80), imageBytes('application/pdf', 80, 8));
  assert.deepEqual(bytes.subarray(bytes.length - 16), PROJECT_END);

  const source = await openProjectFile(new Blob([bytes]));
  assert.equal(source.version, 4);
  assert.deepEqual(source.data, manifestOf(bytes));
  for (const [i, p] of plans.entries()) {
    const got = await source.plan(i);
    assert.equal(got.type, p.blob.type);
    assert.deepEqual(await bytesOfBlob(got), await bytesOfBlob(p.blob), `plan ${i + 1}`);
  }
  assert.deepEqual(await bytesOfBlob(await source.photo(2)), await bytesOfBlob(photos[2].blob));

  // The same project built again from what was read is written with the same bytes.
  const readPlans = await Promise.all(plans.map(async (p, i) => ({ ...p, blob: await source.plan(i) })));
  const readPhotos = await Promise.all(source.data.photos.map(async (entry, i) => ({
    blob: await source.photo(i), caption: entry.caption, date: entry.date, marks: entry.marks, turn: entry.turn, name: entry.name,
    position: entry.position && { ...entry.position, plan: readPlans[entry.position.plan] },
  })));
  assert.deepEqual(await written({ header, logo: null, options, photos: readPhotos, plans: readPlans }), bytes);
});

test('without a plan the file stays version 2 or 3; a position on a plan the project lacks is none', async () => {
  const gone = plan('Alt', 'image/png', 60, 7);
  const photos = [photo(1, { position: { plan: gone, x: 0.5, y: 0.5, angle: 90 } }), photo(2)];
  const bare = await written({ header, logo: null, options, photos: photos.map(({ position, ...p }) => p) });
  assert.equal(manifestOf(bare).version, 2);
  assert.deepEqual(await written({ header, logo: null, options, photos, plans: [] }), bare);
  assert.deepEqual(await written({ header, logo: null, options, photos }), bare, 'no plans given');
  const turned = await written({ header, logo: null, options, photos: [photo(1, { turn: 1, position: null })] });
  assert.equal(manifestOf(turned).version, 3);

  // The model's own view of the positions decides, when it is given.
  const shown = plan('EG', 'image/png', 60, 7);
  const asShown = prepareManifest({ header, logo: null, options, photos, plans: [shown], positionOf: () => null });
  assert.deepEqual(asShown.manifest.photos.map((p) => p.position), [null, null]);
  assert.throws(() => prepareManifest({ header, logo: null, options, photos, plans: [shown], positionOf: (p) => p.position ?? null }),
    { message: `Foto 1: ${INVALID}` }, 'a position on a plan not listed is never written');
  const longName = plan('x'.repeat(61), 'image/png', 60, 7);
  assert.throws(() => prepareManifest({ header, logo: null, options, photos: [photo(1)], plans: [longName] }), { message: INVALID });
});

test('damaged version 4 manifests are refused before any part is read', async () => {
  const v4 = (plans, position = null, top = {}) => manifest({
    version: 4, cover: false, index: false, plans,
    photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], name: '', turn: 0, position }], ...top,
  });
  const png = (over = {}) => ({ name: 'Erdgeschoss', type: 'image/png', size: 40, page: 1, ...over });
  const at = (over = {}) => ({ plan: 0, x: 0.5, y: 0.5, angle: 90, ...over });
  const good = [
    ['an image plan and a position', v4([png()], at())],
    ['a PDF plan of page 7 and a position at a corner', v4([png({ type: 'application/pdf', page: 7 })], at({ x: 1, y: 0, angle: 359 }))],
    ['ten plans, no position', v4(Array(10).fill(png()))],
    ['no plans at all', v4([])],
  ];
  for (const [name, m] of good) {
    const parts = [...m.photos.map((p, i) => imageBytes(p.type, p.size, i + 1)), ...m.plans.map((p) => imageBytes(p.type, p.size, 9))];
    assert.equal((await openProjectFile(new Blob([container(m, parts)]))).version, 4, name);
  }

  const bad = [
    ['a position on plan 1 of one', v4([png()], at({ plan: 1 }))],
    ['a position on plan -1', v4([png()], at({ plan: -1 }))],
    ['a position without plans', v4([], at())],
    ['an angle of 360', v4([png()], at({ angle: 360 }))],
    ['an angle of 12.5', v4([png()], at({ angle: 12.5 }))],
    ['x 1.5', v4([png()], at({ x: 1.5 }))],
    ['y as text', v4([png()], at({ y: '0.5' }))],
    ['a fifth position member', v4([png()], { ...at(), page: 1 })],
    ['a plan of type GIF', v4([png({ type: 'image/gif' })])],
    ['page 2 of an image', v4([png({ page: 2 })])],
    ['page 0 of a PDF', v4([png({ type: 'application/pdf', page: 0 })])],
    ['a plan above 32 MiB', v4([png({ size: 32 * 1048576 + 1 })])],
    ['a plan name of 61 characters', v4([png({ name: 'ä'.repeat(61) })])],
    ['a plan name with a line break', v4([png({ name: 'EG\nOG' })])],
    ['a fifth plan member', v4([{ ...png(), file: 'eg.png' }])],
    ['eleven plans', v4(Array(11).fill(png()))],
    ['no plans member', (({ plans, ...rest }) => rest)(v4([png()]))],
    ['no position member', v4([png()], null, { photos: [{ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], name: '', turn: 0 }] })],
    ['a position in version 3', { ...v4([png()], null), version: 3, plans: undefined }],
  ];
  for (const [name, m] of bad) {
    const file = validFile(JSON.parse(JSON.stringify(m)));
    const reads = [];
    const blob = new Blob([file]);
    const watched = { size: blob.size, slice: (a, b) => { reads.push(a); return blob.slice(a, b); } };
    await assert.rejects(openProjectFile(/** @type {any} */ (watched)), { message: INVALID }, name);
    assert.deepEqual(reads, [0, 20], name);
  }

  // The plans share the photos' 2 GiB: a file beyond it could not be saved.
  const full = v4([png()], null, { photos: Array(64).fill({ type: 'image/jpeg', size: 32 * 1048576, caption: '', date: '', marks: [], name: '', turn: 0, position: null }) });
  assert.doesNotThrow(() => validateProject({ ...full, plans: [] }, 4), 'the photos alone fill the 2 GiB');
  assert.throws(() => validateProject(full, 4), { message: TOO_MUCH_DATA });

  // A plan's bytes missing or one too many: the file's size is not what the manifest says.
  const m = v4([png()], at());
  const parts = [imageBytes('image/jpeg', 30, 1), imageBytes('image/png', 40, 9)];
  for (const [name, cut] of [['a byte short', parts[1].subarray(1)], ['a byte too many', concat([parts[1], new Uint8Array(1)])]]) {
    await assert.rejects(openProjectFile(new Blob([container(m, [parts[0], cut])])), { message: INCOMPLETE }, name);
  }
});
