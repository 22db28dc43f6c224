// Project files with plans in the real interface: real image plans and positions saved as version
// 4, opened and saved again byte for byte, the plan's bytes where the file's description puts
// them, and damaged version 4 files refused with the open project, plans and positions untouched.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openProjectFilePage } from './lib/project-file-page.mjs';
import { makePdf } from '../fixtures/plan-pdfs.mjs';

const app = /** @type {any} */ ({});

before(async () => {
  Object.assign(app, await openProjectFilePage([
    ['ground', ['-size', '320x200', 'xc:white', '-stroke', 'black', '-draw', 'rectangle 20,20 300,180'], 'Erdgeschoss.png'],
    ['site', ['-size', '150x240', 'gradient:white-gray'], 'Lageplan Nord.jpg'],
  ]));
  await app.page.evaluate(() => {
    pf.ground = new File([pf.blob('ground', 'image/png')], 'Erdgeschoss.png', { type: 'image/png' });
    pf.site = new File([pf.blob('site', 'image/jpeg')], 'Lageplan Nord.jpg', { type: 'image/jpeg' });
    /** The plans and each photo's position as the user sees them: the plan by its place in the list. */
    pf.placed = async () => {
      const { state } = await import('./app.js');
      return {
        plans: state.plans.map((p) => [p.name, p.page, p.blob.type, p.width, p.height]),
        positions: state.photos.map((p) => {
          const at = state.positionOf(p);
          return at && [state.plans.indexOf(at.plan), at.x, at.y, at.angle];
        }),
      };
    };
  });
});

after(async () => {
  if (!app.close) return;
  assert.deepEqual(app.errors, []);
  await app.close();
});

/** Three real photos, two image plans taken in as the dialog takes them, positions on both. */
async function buildProject(page) {
  await page.evaluate(async () => {
    const app = await import('./app.js');
    const photos = [];
    for (const [blob, caption] of [[pf.jpeg, 'Eingang'], [pf.png, 'Keller'], [pf.webp, 'Dach']]) {
      photos.push(await app.makePhoto(blob, { caption, date: '', marks: [] }));
    }
    app.replaceProject({ project: 'Halle 3', location: 'Köln', date: '2026-12-14', author: 'Jörg Müller', perPage: 4, quality: 'standard' }, photos, null);
    const ask = { choosePage: async () => 1 };
    const ground = await app.takePlan(pf.ground, pf.ground.name, ask);
    const site = await app.takePlan(pf.site, pf.site.name, ask);
    app.state.setPlans([ground, site], new Map([
      [photos[0], { plan: site, x: 0.125, y: 0.9, angle: 315 }],
      [photos[2], { plan: ground, x: 1, y: 0, angle: 0 }],
    ]));
  });
}

test('version 4: a project with image plans and positions saved, opened and saved again byte for byte', async () => {
  const { page } = app;
  await buildProject(page);
  const outcome = await page.evaluate(async () => {
    const app = await import('./app.js');
    const taken = [pf.ground, pf.site];
    const placed = await pf.placed();
    const first = await pf.saved();
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, [], null);
    await app.loadProject(first);
    const opened = await pf.placed();
    const plansSame = [];
    for (const [i, p] of app.state.plans.entries()) plansSame.push(await pf.same(p.blob, taken[i]));
    const second = await pf.saved();
    return {
      placed,
      opened,
      plansSame,
      captions: app.state.photos.map((p) => p.caption),
      dirty: app.state.dirty,
      again: await pf.same(first, second),
      file: await pf.bytes(first),
    };
  });
  assert.deepEqual(outcome.placed, {
    plans: [['Erdgeschoss', 1, 'image/png', 320, 200], ['Lageplan Nord', 1, 'image/jpeg', 150, 240]],
    positions: [[1, 0.125, 0.9, 315], null, [0, 1, 0, 0]],
  });
  assert.deepEqual(outcome.opened, outcome.placed, 'plan names and positions as they were saved');
  assert.deepEqual(outcome.plansSame, [true, true], 'each plan\'s bytes as taken in');
  assert.deepEqual(outcome.captions, ['Eingang', 'Keller', 'Dach']);
  assert.equal(outcome.dirty, false);
  assert.equal(outcome.again, true, 'saved again: the same bytes');

  // Read as the file's description tells it: each plan's bytes after the photos', in plans order.
  const file = Buffer.from(outcome.file);
  const length = file.readUInt32LE(16);
  const manifest = JSON.parse(file.subarray(20, 20 + length).toString('utf8'));
  assert.equal(manifest.version, 4);
  assert.deepEqual(manifest.plans.map((p) => [p.name, p.type, p.page]), [['Erdgeschoss', 'image/png', 1], ['Lageplan Nord', 'image/jpeg', 1]]);
  assert.deepEqual(manifest.photos.map((p) => p.position), [{ plan: 1, x: 0.125, y: 0.9, angle: 315 }, null, { plan: 0, x: 1, y: 0, angle: 0 }]);
  let at = 20 + length + manifest.photos.reduce((n, p) => n + p.size, 0);
  for (const [p, name] of [[manifest.plans[0], 'ground'], [manifest.plans[1], 'site']]) {
    assert.ok(file.subarray(at, at + p.size).equals(Buffer.from(app.pictures[name], 'base64')), name);
    at += p.size;
  }
  assert.equal(at + 16, file.length);
  assert.equal(file.subarray(at).toString('latin1'), '\nMerkaloBilder.\n');
});

test('a PDF plan is opened on the page it was placed on, drawn again from its bytes', async () => {
  const { page } = app;
  await buildProject(page);
  // An A4 page upright, then a blue one across: the plan is the second.
  const pdf = makePdf([{ width: 595, height: 842 }, { width: 842, height: 595, fill: [0.1, 0.3, 0.8] }]);
  const outcome = await page.evaluate(async (base64) => {
    const app = await import('./app.js');
    const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], 'Lageplan.pdf', { type: 'application/pdf' });
    const asked = [];
    const plan = await app.takePlan(file, file.name, { choosePage: async (count) => { asked.push(count); return 2; } });
    app.state.setPlans([...app.state.plans, plan], new Map([[app.state.photos[1], { plan, x: 0.5, y: 0.25, angle: 90 }]]));
    const shown = async (p) => {
      const bitmap = await createImageBitmap(p.picture);
      const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const [r, gr, b] = g.getImageData(bitmap.width >> 1, bitmap.height >> 1, 1, 1).data;
      return { page: p.page, width: p.width, height: p.height, picture: bitmap.width > bitmap.height, blue: b > 150 && r < 80 && gr < 120 };
    };
    const before = await shown(plan);
    const first = await pf.saved();
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, [], null);
    await app.loadProject(first);
    const opened = app.state.plans[2];
    return {
      asked,
      before,
      after: await shown(opened),
      placed: await pf.placed(),
      bytes: await pf.same(opened.blob, file),
      again: await pf.same(first, await pf.saved()),
    };
  }, pdf.toString('base64'));
  assert.deepEqual(outcome.asked, [2], 'the page was asked once, when the plan was taken in');
  assert.deepEqual(outcome.before, { page: 2, width: 842, height: 595, picture: true, blue: true });
  assert.deepEqual(outcome.after, outcome.before, 'opened on its page, drawn again');
  assert.deepEqual(outcome.placed.plans[2], ['Lageplan', 2, 'application/pdf', 842, 595]);
  assert.deepEqual(outcome.placed.positions[1], [2, 0.5, 0.25, 90]);
  assert.equal(outcome.bytes, true, 'the PDF\'s bytes as taken in');
  assert.equal(outcome.again, true, 'saved again: the same bytes');
});

test('a damaged version 4 file is refused with its message; the open project, its plans and positions stay', async () => {
  const { page } = app;
  await buildProject(page);
  const outcomes = await page.evaluate(async () => {
    const app = await import('./app.js');
    const good = new Uint8Array(await (await pf.saved()).arrayBuffer());
    const L = new DataView(good.buffer).getUint32(16, true);
    const manifest = JSON.parse(new TextDecoder().decode(good.subarray(20, 20 + L)));
    const parts = good.subarray(20 + L, good.length - 16);
    const photoBytes = manifest.photos.reduce((n, p) => n + p.size, 0);
    const firstPlan = parts.subarray(photoBytes, photoBytes + manifest.plans[0].size);
    /** The manifest changed by `change`, the parts and `extra` bytes after them. */
    const rebuilt = (change, extra = []) => {
      const m = structuredClone(manifest);
      change(m);
      const text = new TextEncoder().encode(JSON.stringify(m));
      const head = new Uint8Array(20);
      head.set(app.PROJECT_HEAD);
      new DataView(head.buffer).setUint32(16, text.length, true);
      return new File([head, text, parts, ...extra, app.PROJECT_END], 'x.merkalobilder');
    };
    const INVALID = 'Keine gültige MerkaloBilder-Projektdatei.';
    const INCOMPLETE = 'Die Projektdatei ist unvollständig oder beschädigt.';
    const cases = [
      ['a position on a plan out of range', (m) => { m.photos[0].position.plan = 2; }, INVALID],
      ['a view direction of 360°', (m) => { m.photos[2].position.angle = 360; }, INVALID],
      ['x 1.5', (m) => { m.photos[0].position.x = 1.5; }, INVALID],
      ['a plan of a type no plan has', (m) => { m.plans[0].type = 'image/gif'; }, INVALID],
      ['page 2 of an image plan', (m) => { m.plans[1].page = 2; }, INVALID],
      ['a plan whose size is not its bytes\'', (m) => { m.plans[1].size += 1; }, INCOMPLETE],
      ['a byte after the plans', () => {}, INCOMPLETE, [new Uint8Array(1)]],
      ['11 plans', (m) => { m.plans.push(...Array(9).fill(m.plans[0])); }, INVALID, Array(9).fill(firstPlan)],
      ['a plan member too many', (m) => { m.plans[0].file = 'Erdgeschoss.png'; }, INVALID],
      ['a PNG plan said to be a JPEG', (m) => { m.plans[0].type = 'image/jpeg'; }, 'Das eingebettete Bild hat ein falsches Dateiformat.'],
    ];
    { const was = app.state.options.perPage; app.state.setOptions({ perPage: 6 - was }); app.state.setOptions({ perPage: was }); }
    const snapshot = async () => ({
      photos: app.state.photos.slice(),
      tiles: app.state.photos.map((p) => p.tile?.isConnected),
      plans: app.state.plans.slice(),
      placed: JSON.stringify(await pf.placed()),
      dirty: app.state.dirty,
      canUndo: app.state.canUndo(),
      header: JSON.stringify(app.header()),
    });
    const unchangedSince = async (was) => {
      const now = await snapshot();
      return now.photos.length === was.photos.length && now.photos.every((p, i) => p === was.photos[i]) &&
        now.tiles.every(Boolean) && now.plans.length === was.plans.length && now.plans.every((p, i) => p === was.plans[i]) &&
        now.placed === was.placed && now.dirty === was.dirty && now.canUndo === was.canUndo && now.header === was.header;
    };
    const results = [];
    const was = await snapshot();
    for (const [name, change, expected, extra] of cases) {
      const message = await app.loadProject(rebuilt(change, extra)).then(() => 'opened', (e) => e.message);
      results.push([name, message === expected ? 'refused' : message, await unchangedSince(was)]);
    }
    // A project unchanged since it was saved is closed only once the file has passed its checks,
    // and a plan that cannot be read is one of them.
    app.state.markSaved();
    const clean = await snapshot();
    const message = await app.loadProject(rebuilt((m) => { m.plans[1].type = 'image/webp'; })).then(() => 'opened', (e) => e.message);
    results.push(['a plan that cannot be read, the project saved', message, await unchangedSince(clean)]);
    return results;
  });
  assert.deepEqual(outcomes, [
    ['a position on a plan out of range', 'refused', true],
    ['a view direction of 360°', 'refused', true],
    ['x 1.5', 'refused', true],
    ['a plan of a type no plan has', 'refused', true],
    ['page 2 of an image plan', 'refused', true],
    ['a plan whose size is not its bytes\'', 'refused', true],
    ['a byte after the plans', 'refused', true],
    ['11 plans', 'refused', true],
    ['a plan member too many', 'refused', true],
    ['a PNG plan said to be a JPEG', 'refused', true],
    ['a plan that cannot be read, the project saved', 'Das eingebettete Bild hat ein falsches Dateiformat.', true],
  ]);
});
