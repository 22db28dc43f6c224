// The project model and its history, without any DOM: every operation with its undo and redo,
// the change records, the dirty flag across save points, long histories and batched steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createProject } from '../../src/app/model/model.js';
import { createHistory, HISTORY_LIMIT } from '../../src/app/model/history.js';

const DATA = { project: 'Haus', location: 'Ort', date: '2026-12-14', author: 'Jo', perPage: 4, quality: 'standard' };
const MARK = { type: 'rect', color: 'red', x1: 0.1, y1: 0.1, x2: 0.5, y2: 0.5 };
const LOGO = { blob: new Blob(['logo']), src: 'data:image/png;base64,bG9nbw==' };

/** @param {string} caption */
const photo = (caption) => ({ blob: new Blob([caption]), thumb: new Blob(['t']), date: '', caption, marks: [] });
/** @param {string} name */
const plan = (name) => ({ blob: new Blob([name], { type: 'image/png' }), name, page: 1, picture: new Blob([name]), width: 40, height: 30 });
const GROUND = plan('EG');
const UPPER = plan('OG');
const at = (on, x, y, angle) => ({ plan: on, x, y, angle });

/** A clean project with photos A, B, C and a log of its change records. */
function setUp() {
  const project = createProject();
  const items = ['A', 'B', 'C'].map(photo);
  project.replace(DATA, items, null, false);
  const log = [];
  project.subscribe((change) => log.push(change));
  return { project, items, log };
}

/** What the user could see of the project. */
function view(project) {
  return {
    photos: project.photos.map((p) => `${p.caption}${p.marks.length ? '*' : ''}${p.turn ? `/${p.turn}` : ''}`).join(' '),
    thumbs: project.photos.map((p) => p.thumb),
    header: project.header,
    options: project.options,
    logo: project.logo,
    plans: project.plans.map((p) => p.name).join(' '),
    positions: project.photos.map((p) => {
      const where = project.positionOf(p);
      return where ? `${where.plan.name}@${where.x},${where.y},${where.angle}` : '-';
    }).join(' '),
  };
}

const OPERATIONS = [
  { name: 'add a batch', act: (p) => { p.add([photo('D')], 'b'); p.add([photo('E')], 'b'); }, after: 'A B C D E', kinds: ['add', 'add'] },
  { name: 'move forwards', act: (p, [a]) => p.move(a, 2), after: 'B C A', kinds: ['move'] },
  { name: 'move backwards', act: (p, [, , c]) => p.move(c, 0), after: 'C A B', kinds: ['move'] },
  { name: 'sort by key', act: (p, [a, b, c]) => p.sortByKey(new Map([[a, '2026-05-01 12:00:00'], [c, '2026-05-01 09:59:59'], [b, '']])), after: 'C A B', kinds: ['order'] },
  { name: 'remove', act: (p, [, b]) => p.remove(b), after: 'A C', kinds: ['remove'] },
  { name: 'remove, then restore as a step', act: (p, [a, b]) => { p.remove(b); p.move(a, 1); p.restore(b, 1); }, after: 'C B A', kinds: ['remove', 'move', 'add'], steps: 3 },
  { name: 'caption', act: (p, [a]) => p.setCaption(a, 'A2'), after: 'A2 B C', kinds: ['caption'] },
  { name: 'caption for several', act: (p, [a, , c]) => p.setCaptions([c, a], 'X'), after: 'X B X', kinds: ['caption', 'caption'] },
  { name: 'caption for several, one has it already', act: (p, [a, b]) => p.setCaptions([a, b], 'B'), after: 'B B C', kinds: ['caption'] },
  { name: 'remove several', act: (p, [a, , c]) => p.removeSeveral([c, a, c]), after: 'B', kinds: ['remove', 'remove'] },
  {
    name: 'remove several, then restore them as a step',
    act: (p, [a, b, c]) => { const removed = p.removeSeveral([a, c]); p.setCaption(b, 'B2'); p.restoreSeveral(removed); },
    after: 'A B2 C',
    kinds: ['remove', 'remove', 'caption', 'add', 'add'],
    steps: 3,
  },
  { name: 'marks', act: (p, [, b]) => p.setMarks(b, [MARK]), after: 'A B* C', kinds: ['marks'] },
  { name: 'turn', act: (p, [, b]) => p.turnPhoto(b, { turn: 3, thumb: new Blob(['u']), marks: [MARK] }), after: 'A B*/3 C', kinds: ['turn'] },
  { name: 'field', act: (p) => p.setField('location', 'Berg'), header: { location: 'Berg' }, kinds: ['field'] },
  { name: 'options', act: (p) => p.setOptions({ perPage: 2, quality: 'high' }), options: { perPage: 2, quality: 'high', cover: false, index: false }, kinds: ['options'] },
  { name: 'cover page', act: (p) => p.setOptions({ cover: true }), options: { cover: true }, kinds: ['options'] },
  { name: 'photo index and e-mail size', act: (p) => p.setOptions({ index: true, quality: 'email' }), options: { index: true, quality: 'email' }, kinds: ['options'] },
  { name: 'logo', act: (p) => p.setLogo(LOGO), logo: LOGO, kinds: ['logo'] },
  {
    name: 'plans and positions',
    act: (p, [a, , c]) => p.setPlans([GROUND, UPPER], new Map([[a, at(UPPER, 0.5, 0.25, 90)], [c, at(GROUND, 0, 1, 359)]])),
    plans: 'EG OG',
    positions: 'OG@0.5,0.25,90 - EG@0,1,359',
    kinds: ['plans'],
  },
  {
    name: 'a plan and a position set, then the plan removed',
    act: (p, [a]) => { p.setPlans([GROUND], new Map([[a, at(GROUND, 0.2, 0.3, 0)]])); p.setPlans([], new Map()); },
    kinds: ['plans', 'plans'],
    steps: 2,
  },
];

test('every operation changes the project, tells its listeners, and undoes and redoes exactly', () => {
  for (const c of OPERATIONS) {
    const { project, items, log } = setUp();
    const before = view(project);
    c.act(project, items);
    const after = view(project);
    assert.equal(after.photos, c.after ?? 'A B C', c.name);
    assert.deepEqual(after.header, { ...before.header, ...c.header }, c.name);
    assert.deepEqual(after.options, { ...before.options, ...c.options }, c.name);
    assert.equal(after.logo, c.logo ?? null, c.name);
    assert.equal(after.plans, c.plans ?? '', c.name);
    assert.equal(after.positions, c.positions ?? after.photos.split(' ').map(() => '-').join(' '), c.name);
    assert.deepEqual(log.map((r) => r.kind), c.kinds, `${c.name}: change records`);
    assert.ok(log.every((r) => r.cause === 'edit'), c.name);
    assert.equal(project.dirty, true, `${c.name}: dirty`);

    log.length = 0;
    for (let i = 0; i < (c.steps ?? 1); i += 1) assert.ok(project.undo(), c.name);
    assert.deepEqual(view(project), before, `${c.name}: undone`);
    assert.equal(project.dirty, false, `${c.name}: back at the saved state`);
    assert.equal(project.canUndo(), false, `${c.name}: one step per action`);
    assert.ok(log.length > 0 && log.every((r) => r.cause === 'undo'), c.name);

    for (let i = 0; i < (c.steps ?? 1); i += 1) assert.ok(project.redo(), c.name);
    assert.deepEqual(view(project), after, `${c.name}: redone`);
    assert.equal(project.dirty, true, `${c.name}: dirty again`);
    assert.equal(project.redo(), null, c.name);
  }
});

test('operations that change nothing leave no step and no dirty flag', () => {
  const { project, items, log } = setUp();
  const [a, b] = items;
  assert.equal(project.move(a, 0), false);
  assert.equal(project.move(a, 3), false);
  assert.equal(project.move(a, -1), false);
  assert.equal(project.move(a, 0.5), false);
  assert.equal(project.move(photo('X'), 1), false);
  assert.equal(project.remove(photo('X')), -1);
  assert.equal(project.restore(b, 0), -1, 'a listed photo is not restored twice');
  project.setCaption(a, 'A');
  project.setField('project', 'Haus');
  project.setField('colour', 'red');
  project.setOptions({ perPage: 4 });
  project.setLogo(null);
  project.add([]);
  assert.equal(project.setCaptions([a, photo('X')], 'A'), 0, 'nothing changes for the listed one');
  assert.equal(project.setCaptions([], 'A'), 0);
  assert.deepEqual(project.removeSeveral([photo('X')]), []);
  assert.equal(project.restoreSeveral([{ item: b, at: 0 }]), 0, 'listed photos are not restored twice');
  assert.equal(project.sortByKey(new Map([[a, '2026-01-01 00:00:00'], [b, '2026-01-01 00:00:00']])), false, 'already in order');
  assert.equal(project.sortByKey(new Map()), false, 'no keys at all');
  assert.deepEqual(log, []);
  assert.equal(project.dirty, false);
  assert.equal(project.canUndo(), false);
});

test('several photos: one step each way, in list order, their count named', () => {
  const project = createProject();
  const items = ['A', 'B', 'C', 'D', 'E'].map(photo);
  const [a, b, c, d, e] = items;
  project.replace(DATA, items, null, false);
  assert.equal(project.setCaptions([d, b, photo('X'), b], 'x'.repeat(200)), 2, 'unlisted and repeated photos left out');
  assert.equal(b.caption.length, 180, 'cut to the limit');
  assert.deepEqual(project.lastStep().entries.map((entry) => entry.item), [d, b], 'in list order');

  const removed = project.removeSeveral([e, b, d]);
  assert.deepEqual(removed.map(({ item, at }) => [item.caption.slice(0, 1), at]), [['x', 1], ['x', 3], ['E', 4]]);
  assert.deepEqual(project.photos, [a, c]);
  // A move in between: the photos come back at the indexes they left, the rest in between.
  project.move(c, 0);
  assert.equal(project.restoreSeveral(removed), 3);
  assert.deepEqual(project.photos, [c, b, a, d, e]);
  project.undo();
  assert.deepEqual(project.photos, [c, a]);
  project.undo();
  project.undo();
  assert.deepEqual(project.photos, [a, b, c, d, e], 'the removal undone at once');
  project.undo();
  assert.deepEqual(project.photos.map((p) => p.caption), ['A', 'B', 'C', 'D', 'E']);
  assert.equal(project.canUndo(), false);
  assert.equal(project.dirty, false);
});

test('captions are cut to the limit; options and data fall back to their defaults', () => {
  const project = createProject();
  project.replace({ perPage: 3, quality: 'best', project: 7 }, [photo('A')], null, true);
  assert.deepEqual(project.options, { perPage: 4, quality: 'standard', cover: false, index: false });
  assert.deepEqual(project.header, { project: '', location: '', date: '', author: '' });
  assert.equal(project.demo, true);
  const [a] = project.photos;
  project.setCaption(a, 'x'.repeat(179) + '\u{1F600}');
  assert.equal(a.caption.length, 179, 'no half surrogate pair');
  project.setOptions({ quality: 'compact' });
  assert.deepEqual(project.options, { perPage: 4, quality: 'compact', cover: false, index: false });
});

test('the dirty flag follows the saved point through undo and redo', () => {
  const { project, items: [a] } = setUp();
  project.setCaption(a, 'one');
  project.setCaption(a, 'two');
  project.markSaved();
  assert.equal(project.dirty, false);
  project.setCaption(a, 'three');
  assert.equal(project.dirty, true);
  project.undo();
  assert.equal(project.dirty, false, 'undone back to the saved state');
  project.undo();
  assert.equal(project.dirty, true, 'before the saved state');
  project.redo();
  assert.equal(project.dirty, false);
  // A new edit after an undo drops the saved future: it can never be reached again.
  project.redo();
  project.undo();
  project.undo();
  assert.equal(a.caption, 'one');
  project.setCaption(a, 'other');
  project.undo();
  assert.equal(project.dirty, true, 'the saved state was on the dropped branch');
  assert.equal(project.canRedo(), true);

  // Replacing the project starts anew: clean, nothing to undo.
  project.replace(DATA, [photo('N')], null, false);
  assert.deepEqual([project.dirty, project.canUndo(), project.canRedo()], [false, false, false]);
});

test('a project that no file holds (a restored copy) stays unsaved until it is saved', () => {
  const project = createProject();
  const [a] = [photo('A')];
  project.replace(DATA, [a], null, false, { unsaved: true });
  assert.deepEqual([project.dirty, project.canUndo()], [true, false]);
  project.setCaption(a, 'edit');
  project.undo();
  assert.equal(project.dirty, true, 'undoing to the restored state is not a save');
  project.markSaved();
  assert.equal(project.dirty, false);
});

test('the first caption edit after a save is a step of its own', () => {
  const { project, items: [a] } = setUp();
  const visit = {};
  project.setCaption(a, 'A1', visit);
  project.markSaved();
  project.setCaption(a, 'A12', visit);
  project.undo();
  assert.equal(a.caption, 'A1');
  assert.equal(project.dirty, false);
});

test('one visit of a field is one step; another field, photo or visit is another', () => {
  const { project, items: [a, b] } = setUp();
  const first = {};
  for (const text of ['R', 'Ri', 'Ris', 'Riss']) project.setCaption(a, text, first);
  project.setCaption(b, 'B1', first);
  const second = {};
  project.setCaption(b, 'B12', second);
  project.setCaption(b, 'B123', second);
  const field = {};
  project.setField('project', 'H', field);
  project.setField('project', 'Ha', field);
  project.setField('author', 'J', field);
  project.setCaption(a, 'Risse');
  project.setCaption(a, 'Risse!');

  const undo = () => {
    project.undo();
    return [a.caption, b.caption, project.header.project, project.header.author].join('|');
  };
  assert.equal(undo(), 'Risse|B123|Ha|J', 'edits without a visit are single steps');
  assert.equal(undo(), 'Riss|B123|Ha|J');
  assert.equal(undo(), 'Riss|B123|Ha|Jo');
  assert.equal(undo(), 'Riss|B123|Haus|Jo', 'one visit of "Projekt / Objekt"');
  assert.equal(undo(), 'Riss|B1|Haus|Jo', 'the second visit of B');
  assert.equal(undo(), 'Riss|B|Haus|Jo', 'the same visit token on another photo');
  assert.equal(undo(), 'A|B|Haus|Jo', 'four edits of one visit');
  assert.equal(project.canUndo(), false);
});

test('a batch of added photos is one step, a second batch another', () => {
  const { project } = setUp();
  const first = {};
  for (const c of ['D', 'E', 'F']) project.add([photo(c)], first);
  project.add([photo('G')], {});
  project.undo();
  assert.equal(view(project).photos, 'A B C D E F');
  project.undo();
  assert.equal(view(project).photos, 'A B C');
  project.redo();
  assert.equal(view(project).photos, 'A B C D E F');
});

test('more than 200 steps undo and redo; photo bytes are shared, never copied', () => {
  const { project, items } = setUp();
  const blobs = items.map((p) => p.blob);
  const start = view(project);
  const states = [];
  const STEPS = 260;
  let removed = null;
  for (let i = 0; i < STEPS; i += 1) {
    const item = project.photos[i % 3];
    const kind = i % 5;
    if (kind === 0) assert.ok(project.move(project.photos[0], 2));
    else if (kind === 1) project.setCaption(item, `${item.caption.slice(0, 1)}${i}`);
    else if (kind === 2) project.setMarks(item, i % 10 === 2 ? [MARK] : []);
    else if (kind === 3) {
      removed = project.photos[0];
      project.remove(removed);
    } else project.restore(removed, 1);
    states.push(JSON.stringify(view(project)));
  }
  for (let i = STEPS - 1; i >= 0; i -= 1) {
    assert.equal(JSON.stringify(view(project)), states[i], `before undoing step ${i + 1}`);
    assert.ok(project.undo());
  }
  assert.deepEqual(view(project), start);
  assert.equal(project.dirty, false);
  for (let i = 0; i < STEPS; i += 1) {
    project.redo();
    assert.equal(JSON.stringify(view(project)), states[i], `after redoing step ${i + 1}`);
  }
  const now = project.photos.map((p) => p.blob);
  assert.ok(now.every((b) => blobs.includes(b)), 'the same Blob objects throughout');
});

test('the history keeps its limit; a saved point beyond it is lost', () => {
  const { project, items: [a] } = setUp();
  for (let i = 0; i < HISTORY_LIMIT + 20; i += 1) project.setCaption(a, `A${i}`);
  let undone = 0;
  while (project.undo()) undone += 1;
  assert.equal(undone, HISTORY_LIMIT);
  assert.equal(a.caption, 'A19');
  assert.equal(project.dirty, true, 'the clean start has dropped out of the history');
});

test('the history on its own: merging, dropping the future, the saved point', () => {
  const history = createHistory(3);
  const join = (top, step) => (top.g && top.g === step.g ? { ...top, n: top.n + step.n } : null);
  history.record({ n: 1, g: 'x' }, join);
  history.record({ n: 2, g: 'x' }, join);
  assert.equal(history.size(), 1);
  assert.deepEqual(history.top(), { n: 3, g: 'x' });
  history.save();
  history.record({ n: 4, g: 'x' }, join);
  assert.equal(history.size(), 2, 'never merged into the saved point');
  history.record({ n: 5 });
  history.record({ n: 6 });
  assert.equal(history.size(), 3);
  while (history.undo());
  assert.equal(history.atSaved(), true, 'the oldest step dropped, the saved state is now the start');
  assert.deepEqual([history.top(), history.next()], [null, { n: 4, g: 'x' }], 'next is what redo does again');
  assert.deepEqual(history.redo(), { n: 4, g: 'x' });
  assert.deepEqual([history.top(), history.next()], [{ n: 4, g: 'x' }, { n: 5 }]);
  while (history.redo());
  assert.equal(history.next(), null);
  history.record({ n: 7 });
  while (history.undo());
  assert.equal(history.atSaved(), false, 'saved point dropped with the oldest step');
  history.redo();
  history.record({ n: 8 });
  assert.equal(history.canRedo(), false, 'a new step drops what could be redone');
  assert.deepEqual([history.size(), history.top()], [2, { n: 8 }]);
});

test('subscribe: every listener hears every change, a failing one does not stop the rest', () => {
  const { project, items: [a] } = setUp();
  const heard = [];
  const stop = project.subscribe(() => {
    throw new Error('broken view');
  });
  project.subscribe((change) => heard.push(change.kind));
  assert.throws(() => project.setCaption(a, 'x'), /broken view/);
  assert.deepEqual(heard, ['caption']);
  stop();
  project.setCaption(a, 'y');
  project.markSaved();
  project.preset({ header: { project: 'P' }, logo: LOGO, options: { perPage: 2 } });
  assert.deepEqual(heard, ['caption', 'caption', 'saved', 'preset']);
  assert.deepEqual([project.dirty, project.canUndo()], [false, true], 'a preset is no change');
  assert.deepEqual(project.header, { project: 'P', location: '', date: '', author: '' });
  assert.deepEqual(project.options, { perPage: 2, quality: 'standard', cover: false, index: false });
});

test('a sort orders by key, keeps equal keys and the photos without one in their order, at the end', () => {
  const project = createProject();
  const items = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'].map(photo);
  project.replace(DATA, items, null, false);
  const [a, b, c, d, e, f, g, h] = items;
  const keys = new Map([
    [a, '2026-05-01 14:35:26'], [c, '2026-05-01 00:00:00'], [d, '2026-05-01 14:35:26'],
    [f, '2025-12-31 23:59:59'], [g, '2031-01-01 00:00:00'], [h, '2026-05-01 14:35:26'],
  ]);
  // b has no key, e an empty one.
  assert.equal(project.sortByKey(keys), true);
  assert.equal(view(project).photos, 'f c a d h g b e');
  assert.equal(project.lastStep()?.kind, 'sort');
  project.move(b, 0);
  assert.equal(project.sortByKey(keys), true, 'sorted again after a move');
  assert.equal(view(project).photos, 'f c a d h g b e');
  project.undo();
  assert.equal(view(project).photos, 'b f c a d h g e', 'the second sort undone');
  project.undo();
  project.undo();
  assert.equal(view(project).photos, 'a b c d e f g h', 'the first sort undone');
  project.redo();
  assert.deepEqual(project.photos, [f, c, a, d, h, g, b, e]);
});

test('records say where photos went; replace names the photos it replaced', () => {
  const { project, items: [a, b, c], log } = setUp();
  project.move(a, 2);
  project.remove(c);
  project.undo();
  const next = [photo('N')];
  project.replace(DATA, next, LOGO, false);
  const described = log.map(({ kind, at, from, to, cause, previous }) => ({ kind, at, from, to, cause, previous: previous?.length }));
  assert.deepEqual(described, [
    { kind: 'move', at: undefined, from: 0, to: 2, cause: 'edit', previous: undefined },
    { kind: 'remove', at: 1, from: undefined, to: undefined, cause: 'edit', previous: undefined },
    { kind: 'add', at: 1, from: undefined, to: undefined, cause: 'undo', previous: undefined },
    { kind: 'replace', at: undefined, from: undefined, to: undefined, cause: 'edit', previous: 3 },
  ]);
  assert.deepEqual(log[3].previous, [b, c, a]);
});

test('the snapshot holds everything to build the project again', () => {
  const { project, items: [a] } = setUp();
  project.setMarks(a, [MARK]);
  project.setLogo(LOGO);
  project.setOptions({ quality: 'high' });
  const snap = project.snapshot();
  assert.deepEqual(Object.keys(snap).sort(), ['demo', 'dirty', 'header', 'logo', 'options', 'photos', 'plans']);
  assert.deepEqual(Object.keys(snap.photos[0]).sort(), ['blob', 'caption', 'date', 'marks', 'name', 'position', 'thumb', 'turn']);
  assert.equal(snap.photos[0].blob, a.blob);
  assert.deepEqual(snap.photos[0].marks, [MARK]);
  assert.deepEqual([snap.logo, snap.options, snap.dirty, snap.demo], [LOGO, { perPage: 4, quality: 'high', cover: false, index: false }, true, false]);
  assert.deepEqual(snap.header, { project: 'Haus', location: 'Ort', date: '2026-12-14', author: 'Jo' });
  snap.photos[0].marks.push(MARK);
  assert.equal(a.marks.length, 1, 'the snapshot does not reach back into the model');
});

test('plans: a removed plan takes its photos\' positions along, a removed photo keeps its own for its return', () => {
  const { project, items: [a, b, c], log } = setUp();
  assert.equal(project.setPlans([GROUND, UPPER], new Map([[a, at(GROUND, 0.1, 0.2, 45)], [b, at(UPPER, 0.9, 0.8, 180)]])), true);
  assert.equal(view(project).positions, 'EG@0.1,0.2,45 OG@0.9,0.8,180 -');

  // The dialog names no photo: the ones on the plan that goes lose their position in the same step.
  assert.equal(project.setPlans([UPPER], new Map()), true);
  assert.deepEqual([view(project).plans, view(project).positions], ['OG', '- OG@0.9,0.8,180 -']);
  assert.equal(a.position, null);
  project.undo();
  assert.deepEqual([view(project).plans, view(project).positions], ['EG OG', 'EG@0.1,0.2,45 OG@0.9,0.8,180 -'], 'back with its plan');
  project.redo();
  assert.equal(view(project).positions, '- OG@0.9,0.8,180 -');

  // A removed photo is no longer listed: it keeps its position and has it again when it comes back.
  project.remove(b);
  assert.equal(project.setPlans([], new Map()), true);
  assert.equal(project.positionOf(b), null, 'its plan is gone');
  project.undo();
  project.undo();
  assert.deepEqual(project.photos, [a, b, c]);
  assert.deepEqual(project.positionOf(b), at(UPPER, 0.9, 0.8, 180));
  assert.ok(log.filter((r) => r.kind === 'plans').every((r) => Object.keys(r).sort().join() === 'cause,kind'));
});

test('plans: a renamed plan stays the same plan, so a photo removed before it keeps its place', () => {
  const { project, items: [a, b] } = setUp();
  const ground = plan('EG');
  project.setPlans([ground], new Map([[a, at(ground, 0.1, 0.2, 45)], [b, at(ground, 0.3, 0.4, 90)]]));
  project.remove(b);
  assert.equal(project.setPlans([ground], new Map(), ['Erdgeschoss']), true, 'a new name is a step');
  assert.deepEqual([project.plans, view(project).plans, view(project).positions], [[ground], 'Erdgeschoss', 'Erdgeschoss@0.1,0.2,45 -']);
  // The removal's "Rückgängig" after the rename is a step of its own: b comes back on the plan.
  project.restore(b, 1);
  assert.equal(view(project).positions, 'Erdgeschoss@0.1,0.2,45 Erdgeschoss@0.3,0.4,90 -');
  project.undo();
  project.undo();
  assert.deepEqual([view(project).plans, view(project).positions], ['EG', 'EG@0.1,0.2,45 -'], 'undo brings the old name back');
  project.redo();
  assert.equal(view(project).plans, 'Erdgeschoss');
  assert.equal(project.setPlans([ground], new Map(), ['Erdgeschoss']), false, 'the same name again changes nothing');
});

test('plans: nothing that changes nothing is a step, whatever the photos hold', () => {
  const { project, items: [a, b, c] } = setUp();
  project.setPlans([GROUND, UPPER], new Map([[a, at(GROUND, 0.5, 0.5, 10)], [b, at(UPPER, 0.5, 0.5, 20)]]));
  // b leaves the list, its plan goes, and it is put back as a step of its own (the removal's
  // "Rückgängig"): it is listed again with a position on a plan the project no longer has.
  project.remove(b);
  project.setPlans([GROUND], new Map());
  project.restore(b, 1);
  assert.equal(project.positionOf(b), null);
  project.markSaved();
  const same = [
    ['the same plans and positions', [GROUND], new Map([[a, at(GROUND, 0.5, 0.5, 10)], [c, null]])],
    ['a plan named twice', [GROUND, GROUND], new Map()],
    ['a position on a plan not in the list', [GROUND], new Map([[c, at(UPPER, 0.1, 0.1, 0)]])],
    ['no position for a photo whose plan is gone', [GROUND], new Map([[b, null]])],
    ['nothing named, a photo on a plan that is gone', [GROUND], new Map()],
  ];
  for (const [name, plans, positions] of same) {
    assert.equal(project.setPlans(plans, positions), false, name);
    assert.deepEqual([project.dirty, project.lastStep()?.kind], [false, 'restore'], name);
  }
  assert.equal(project.setPlans([GROUND], new Map([[a, at(GROUND, 0.5, 0.5, 11)]])), true, 'a turn by one degree');
});

test('replace takes the plans and the photos\' positions as they come; the snapshot names them', () => {
  const project = createProject();
  const [a, b] = [photo('A'), photo('B')];
  a.position = at(GROUND, 0.25, 0.75, 270);
  b.position = at(UPPER, 0.5, 0.5, 0);
  project.replace({ ...DATA, plans: [GROUND] }, [a, b], null, false);
  assert.deepEqual([view(project).plans, view(project).positions], ['EG', 'EG@0.25,0.75,270 -'], 'a position on a plan the file lacks counts as none');
  assert.equal(project.dirty, false);
  const snap = project.snapshot();
  assert.deepEqual(snap.plans, [GROUND]);
  assert.deepEqual(snap.photos.map((p) => p.position), [at(GROUND, 0.25, 0.75, 270), null]);
  snap.plans.push(UPPER);
  assert.deepEqual(project.plans, [GROUND], 'the snapshot does not reach back into the model');
  project.setPlans([], new Map());
  assert.deepEqual(project.snapshot().photos.map((p) => p.position), [null, null]);
  project.replace(DATA, [a], null, false);
  assert.deepEqual([project.plans, project.positionOf(a), project.canUndo()], [[], null, false]);
});
