// The recovery copy's keeper against a stand-in project and host: photos handed over once,
// at once when added; the description at most once per interval; the copy gone when clean.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createKeeper } from '../../src/app/flows/recovery/keeper.js';

const INTERVAL = 300;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** Waits until `ready()` holds: what is due at once may still take a while on a loaded machine. */
async function until(ready, what) {
  for (const end = Date.now() + 10000; !ready(); await sleep(5)) {
    if (Date.now() > end) assert.fail(`never came: ${what}`);
  }
}

function fakeProject() {
  const listeners = new Set();
  const p = {
    dirty: false,
    photos: [],
    plans: [],
    changed() {
      for (const l of listeners) l();
    },
    onProjectChange(l) {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    isDirty: () => p.dirty,
    snapshot: () => ({
      header: { project: 'Haus', location: '', date: '', author: '' },
      options: { perPage: 4, quality: 'standard' },
      logo: null,
      plans: p.plans.slice(),
      photos: p.photos.map((x) => ({ ...x })),
      demo: false,
    }),
  };
  return p;
}

function fakeCopy({ failPhotos = false } = {}) {
  const c = {
    calls: [],
    writes: [],
    async putPhoto(blob) {
      c.calls.push(['photo', blob.size]);
      await sleep(5);
      if (failPhotos) throw new Error('Datenträger voll');
      return String(blob.size).padStart(64, '0');
    },
    async write(d) {
      c.calls.push(['write']);
      c.writes.push({ at: Date.now(), d: JSON.parse(new TextDecoder().decode(d)) });
    },
    async discard(keep) {
      c.calls.push(['discard', keep]);
    },
  };
  return c;
}

const photo = (size, caption = '') => ({ blob: new Blob([new Uint8Array(size)], { type: 'image/jpeg' }), caption, date: '', marks: [] });
const count = (copy, kind) => copy.calls.filter((c) => c[0] === kind).length;

test('photos go over once and at once; captions are written at most once per interval, the last one included', async () => {
  const project = fakeProject();
  const copy = fakeCopy();
  const keeper = createKeeper({ project, copy, interval: INTERVAL });
  project.dirty = true;
  project.photos = [photo(100), photo(200)];
  project.changed();
  await until(() => count(copy, 'write') === 1, 'the first description');
  assert.equal(count(copy, 'photo'), 2, 'added photos go before the description');
  assert.deepEqual(copy.writes[0].d.photos.map((p) => p.sha256), [100, 200].map((n) => String(n).padStart(64, '0')));

  const start = Date.now();
  for (let i = 0; i < 20; i += 1) {
    project.photos[0].caption = `Riss ${i}`;
    project.changed();
    await sleep(20);
  }
  await until(() => copy.writes.at(-1).d.photos[0].caption === 'Riss 19', 'the description with the last caption');
  await keeper.settled();
  const captionWrites = copy.writes.filter((w) => w.at >= start);
  assert.ok(captionWrites.length >= 1 && captionWrites.length <= Math.ceil((Date.now() - start) / INTERVAL) + 1);
  for (let i = 1; i < copy.writes.length; i += 1) assert.ok(copy.writes[i].at - copy.writes[i - 1].at >= INTERVAL - 5);
  assert.equal(copy.writes.at(-1).d.photos[0].caption, 'Riss 19');
  assert.equal(count(copy, 'photo'), 2, 'no photo is handed over twice');

  // A further photo does not wait for the interval.
  project.photos.push(photo(300));
  const added = Date.now();
  project.changed();
  await until(() => copy.writes.at(-1).d.photos.length === 3, 'the description with the third photo');
  assert.equal(count(copy, 'photo'), 3);
  assert.ok(copy.writes.at(-1).at - added < INTERVAL, 'it did not wait for the interval');
  assert.equal(copy.writes.at(-1).d.photos.length, 3);
  await keeper.end();
  assert.deepEqual(copy.calls.at(-1), ['discard', false]);
  const after = copy.calls.length;
  project.photos[0].caption = 'zu spät';
  project.changed();
  await sleep(INTERVAL + 50);
  assert.equal(copy.calls.length, after, 'nothing is written after the end');
});

test('a clean project has no copy: photos stay after a save, go after a new project', async () => {
  const project = fakeProject();
  const copy = fakeCopy();
  const keeper = createKeeper({ project, copy, interval: INTERVAL });
  project.dirty = true;
  project.photos = [photo(10)];
  project.changed();
  await until(() => count(copy, 'write') === 1, 'the first description');
  // Saved: the same photos, clean.
  project.dirty = false;
  project.changed();
  await until(() => copy.calls.at(-1)?.[0] === 'discard', 'the discard after the save');
  assert.deepEqual(copy.calls.at(-1), ['discard', true]);
  project.dirty = true;
  project.changed();
  await until(() => copy.calls.at(-1)?.[0] === 'write', 'the description after the next change');
  assert.equal(count(copy, 'photo'), 1, 'kept photos are not sent again');
  // "Neu": another project, clean.
  project.dirty = false;
  project.photos = [];
  project.changed();
  await until(() => copy.calls.at(-1)?.[0] === 'discard', 'the discard after a new project');
  assert.deepEqual(copy.calls.at(-1), ['discard', false]);
  project.dirty = true;
  project.photos = [photo(10)];
  project.changed();
  await until(() => count(copy, 'write') === 3, 'the description of the new project');
  assert.equal(count(copy, 'photo'), 2, 'after a discard the photos go again');
  await keeper.end();
});

test('a failing host is reported once and not hammered', async () => {
  const project = fakeProject();
  const copy = fakeCopy({ failPhotos: true });
  const failures = [];
  const keeper = createKeeper({ project, copy, interval: 50, onFailure: (e) => failures.push(e) });
  project.dirty = true;
  project.photos = [photo(10)];
  for (let i = 0; i < 5; i += 1) {
    project.changed();
    await sleep(40);
  }
  assert.equal(failures.length, 1);
  assert.ok(count(copy, 'photo') <= 2, `tried ${count(copy, 'photo')} times`);
  assert.equal(count(copy, 'write'), 0);
  await keeper.end();
});

test('a plan goes over once, before the description that names it, with the positions on it', async () => {
  const project = fakeProject();
  const copy = fakeCopy();
  const keeper = createKeeper({ project, copy, interval: INTERVAL });
  const plan = { blob: new Blob([new Uint8Array(700)], { type: 'application/pdf' }), name: 'Erdgeschoss', page: 2 };
  project.dirty = true;
  project.photos = [photo(100), { ...photo(200), position: { plan, x: 0.5, y: 0.25, angle: 90 } }];
  project.plans = [plan];
  project.changed();
  await until(() => count(copy, 'write') === 1, 'the first description');
  assert.deepEqual(copy.calls.slice(0, 4), [['photo', 100], ['photo', 200], ['photo', 700], ['write']]);
  const [d] = copy.writes.map((w) => w.d);
  assert.deepEqual(d.plans, [{ sha256: String(700).padStart(64, '0'), type: 'application/pdf', size: 700, name: 'Erdgeschoss', page: 2 }]);
  assert.deepEqual(d.photos.map((p) => p.position), [null, { plan: 0, x: 0.5, y: 0.25, angle: 90 }]);

  project.photos[0].caption = 'Riss';
  project.changed();
  await until(() => copy.writes.at(-1).d.photos[0].caption === 'Riss', 'the description with the caption');
  assert.equal(count(copy, 'photo'), 3, 'the plan is not handed over again');
  await keeper.end();
});
