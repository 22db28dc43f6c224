// The recovery copy's description: what a snapshot becomes, and which descriptions are refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { describeProject, readDescription, recoverySummary, DAMAGED } from '../../src/app/flows/recovery/description.js';
import { Notice } from '../../src/app/model/notice.js';

const sha = (n) => String(n).padStart(64, '0');
const blob = (n, type = 'image/jpeg') => new Blob([new Uint8Array(n)], { type });
const bytes = (value) => new TextEncoder().encode(typeof value === 'string' ? value : JSON.stringify(value));

function sample() {
  const photos = [blob(100), blob(200, 'image/png')];
  const logo = blob(50, 'image/png');
  const names = new Map([[photos[0], sha(1)], [photos[1], sha(2)], [logo, sha(3)]]);
  const snap = {
    header: { project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg' },
    options: { perPage: 2, quality: 'high' },
    logo,
    photos: [
      { blob: photos[0], caption: 'Riss\nüber der Tür', date: '2024-02-29', marks: [] },
      { blob: photos[1], caption: '', date: '', marks: [{ type: 'rect', color: 'red', x1: 0, y1: 0.5, x2: 1, y2: 0.25 }] },
    ],
    demo: false,
  };
  return describeProject(snap, (b) => names.get(b), new Date('2026-12-19T02:51:03.000Z'));
}

test('a description reads back to the project it was made of', () => {
  const d = readDescription(bytes(sample()));
  assert.deepEqual(d.data, {
    project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg', perPage: 2, quality: 'high', cover: false, index: false,
  });
  assert.deepEqual(d.logo, { sha256: sha(3), type: 'image/png', size: 50 });
  assert.deepEqual(d.photos.map((p) => [p.sha256, p.type, p.size, p.caption, p.date, p.marks.length]), [
    [sha(1), 'image/jpeg', 100, 'Riss\nüber der Tür', '2024-02-29', 0],
    [sha(2), 'image/png', 200, '', '', 1],
  ]);
  assert.equal(d.changed, '2026-12-19T02:51:03.000Z');
});

test('damaged or partial descriptions are refused with one message', () => {
  const whole = JSON.stringify(sample());
  const edit = (f) => {
    const d = sample();
    f(d);
    return d;
  };
  const cases = {
    'cut in the middle': whole.slice(0, whole.length >> 1),
    'not UTF-8': new Uint8Array([0x7b, 0xff, 0x7d]),
    'another format': edit((d) => (d.format = 'MerkaloBilder')),
    'a photo name that is no digest': edit((d) => (d.photos[1].sha256 = '../lock')),
    'a caption too long': edit((d) => (d.photos[0].caption = 'x'.repeat(181))),
    'a mark outside the photo': edit((d) => (d.photos[1].marks[0].x2 = 1.5)),
    'a photo without its size': edit((d) => delete d.photos[0].size),
    'no time of the last change': edit((d) => (d.changed = 'gestern')),
  };
  for (const [what, value] of Object.entries(cases)) {
    assert.throws(() => readDescription(value instanceof Uint8Array ? value : bytes(value)),
      (e) => e instanceof Notice && e.message === DAMAGED, what);
  }
});

test('the question names the project, the photos and the time of the last change', () => {
  const d = readDescription(bytes(sample()));
  const at = new Date(d.changed);
  const two = (n) => String(n).padStart(2, '0');
  assert.equal(recoverySummary(d),
    `„Wohnhaus Bergstraße“ mit 2 Fotos wurde nicht gespeichert. Letzte Änderung am ${two(at.getDate())}.${two(at.getMonth() + 1)}.${at.getFullYear()} um ${two(at.getHours())}:${two(at.getMinutes())} Uhr.`);
  const one = { ...d, data: { ...d.data, project: '  ' }, photos: d.photos.slice(0, 1) };
  assert.match(recoverySummary(one), /^Ein Projekt ohne Namen mit 1 Foto wurde nicht gespeichert\./);
});

test('a turned, named photo with marks of every kind and the report options are kept like a project file keeps them', () => {
  const photo = blob(100);
  const marks = [
    { type: 'number', color: 'red', x1: 0.1, y1: 0.1, x2: 0.1, y2: 0.1 },
    { type: 'label', color: 'yellow', x1: 0.2, y1: 0.2, x2: 0.3, y2: 0.3, text: 'Feuchte ä€' },
    { type: 'freehand', color: 'red', points: [0, 0, 0.5, 0.5, 1, 1] },
    { type: 'redact', x1: 0.4, y1: 0.4, x2: 0.6, y2: 0.6 },
  ];
  const snap = {
    header: { project: '', location: '', date: '', author: '' },
    options: { perPage: 4, quality: 'email', cover: true, index: true },
    logo: null,
    photos: [{ blob: photo, caption: '', date: '', marks, turn: 3, name: 'IMG_0001.JPG' }],
    demo: false,
  };
  const d = readDescription(bytes(describeProject(snap, () => sha(9), new Date())));
  assert.equal(d.photos[0].turn, 3);
  assert.equal(d.photos[0].name, 'IMG_0001.JPG');
  assert.deepEqual([d.data.quality, d.data.cover, d.data.index], ['email', true, true]);
  assert.deepEqual(d.photos[0].marks, marks);
  // A turn the project file would refuse is refused here too.
  const bad = describeProject({ ...snap, photos: [{ ...snap.photos[0], turn: 4 }] }, () => sha(9), new Date());
  assert.throws(() => readDescription(bytes(bad)), (e) => e instanceof Notice && e.message === DAMAGED);
  // A copy of an earlier version lacks the newer members: they read as not used. A member the
  // copy does not know is refused.
  const { cover, index, ...older } = describeProject(snap, () => sha(9), new Date());
  older.photos = older.photos.map(({ turn, name, ...rest }) => rest);
  const read = readDescription(bytes(older));
  assert.deepEqual([read.data.cover, read.data.index, read.photos[0].turn, read.photos[0].name], [false, false, 0, '']);
  assert.throws(() => readDescription(bytes({ ...older, extra: 1 })), (e) => e instanceof Notice && e.message === DAMAGED);
});

test('plans and the photos\' positions on them are kept like a project file keeps them', () => {
  const photos = [blob(100), blob(120)];
  const plans = [
    { blob: blob(300, 'application/pdf'), name: 'Erdgeschoss', page: 2, picture: blob(10), width: 842, height: 595 },
    { blob: blob(400, 'image/png'), name: 'Lageplan', page: 1, picture: blob(10), width: 40, height: 30 },
  ];
  const names = new Map([[photos[0], sha(1)], [photos[1], sha(2)], [plans[0].blob, sha(3)], [plans[1].blob, sha(4)]]);
  const snap = {
    header: { project: 'Halle', location: '', date: '', author: '' },
    options: { perPage: 4, quality: 'standard', cover: false, index: false },
    logo: null,
    plans,
    photos: [
      { blob: photos[0], caption: '', date: '', marks: [], turn: 0, name: '', position: { plan: plans[1], x: 0.25, y: 1, angle: 359 } },
      { blob: photos[1], caption: '', date: '', marks: [], turn: 0, name: '', position: null },
    ],
    demo: false,
  };
  const described = describeProject(snap, (b) => names.get(b), new Date());
  const d = readDescription(bytes(described));
  assert.deepEqual(d.plans, [
    { sha256: sha(3), type: 'application/pdf', size: 300, name: 'Erdgeschoss', page: 2 },
    { sha256: sha(4), type: 'image/png', size: 400, name: 'Lageplan', page: 1 },
  ]);
  assert.deepEqual(d.photos.map((p) => p.position), [{ plan: 1, x: 0.25, y: 1, angle: 359 }, null]);
  assert.equal('plans' in d.data, false, 'the plans are parts of the copy, not data');

  const edit = (f) => {
    const copy = structuredClone(described);
    f(copy);
    return copy;
  };
  const refused = {
    'a position on a plan the copy lacks': edit((c) => (c.photos[0].position.plan = 2)),
    'a view direction of 360°': edit((c) => (c.photos[0].position.angle = 360)),
    'a position beside the plan': edit((c) => (c.photos[0].position.x = 1.5)),
    'a plan of an unknown type': edit((c) => (c.plans[1].type = 'image/gif')),
    'page 2 of an image': edit((c) => (c.plans[1].page = 2)),
    'a plan name that is no digest': edit((c) => (c.plans[0].sha256 = '../lock')),
    'a plan member the copy does not know': edit((c) => (c.plans[0].file = 'eg.pdf')),
    'a plan without its name': edit((c) => delete c.plans[0].name),
    'eleven plans': edit((c) => (c.plans = Array(11).fill(c.plans[0]))),
  };
  for (const [what, value] of Object.entries(refused)) {
    assert.throws(() => readDescription(bytes(value)), (e) => e instanceof Notice && e.message === DAMAGED, what);
  }
  // A copy made before there were plans has none, and no positions.
  const { plans: _, ...older } = describeProject({ ...snap, plans: [], photos: snap.photos.map(({ position, ...p }) => p) }, (b) => names.get(b), new Date());
  older.photos = older.photos.map(({ position, ...rest }) => rest);
  const read = readDescription(bytes(older));
  assert.deepEqual([read.plans, read.photos.map((p) => p.position)], [[], [null, null]]);
});
