// Photos and plans chosen in the host's Open dialog are copied by the host from their files while
// saving: the file is byte for byte what the page's own bytes give, the copied photos are not read
// in the page, and a file no longer as chosen is replaced by the page's bytes in its place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { prepareManifest, writeProject } from '../../src/app/formats/project-file/index.js';
import { writeTo } from '../../src/app/host/save/index.js';
import { linkChosen, linkRelayed, keptFrom, sourceOf } from '../../src/app/host/chosen-files.js';
import { imageBytes, concat } from './project-file-fixtures.mjs';

const header = { project: 'Dachstuhl', location: 'Bonn', date: '2026-12-19', author: 'Jörg Müller' };
const options = { perPage: 4, quality: 'standard' };

/** A kept photo whose reads are counted; `gone` makes every read fail. */
function keptPhoto(bytes, reads, gone = false) {
  class Counted extends Blob {
    async arrayBuffer() {
      reads.push(bytes.length);
      if (gone) throw new Error('gone');
      return super.arrayBuffer();
    }
  }
  return { blob: new Counted([bytes], { type: 'image/jpeg' }), thumb: null, date: '', caption: '', marks: [], turn: 0 };
}

/**
 * A host with chosen files: `files[choice][index]` are their bytes now, `changed` the choices'
 * files no longer as chosen. Blocks land in a file by their place.
 */
function hostWith(files, changed = new Set()) {
  const calls = [];
  const placed = [];
  let open = false;
  return {
    calls,
    placed,
    file: () => concat([...placed].sort((a, b) => a.at - b.at).map((p) => p.bytes)),
    async invoke(command, args, at) {
      calls.push({ command, args: args instanceof Uint8Array ? args.length : args, at });
      await null;
      if (command === 'save_begin') return (open = true);
      if (command === 'save_abort') return (open = false);
      if (!open) throw 'Keine Sitzung.';
      if (command === 'save_chunk') return void placed.push({ at, bytes: args.slice() });
      if (command === 'save_copy') {
        const key = `${args.choice}/${args.index}`;
        if (changed.has(key)) return false;
        const bytes = files[args.choice][args.index].subarray(args.offset, args.offset + args.length);
        placed.push({ at: args.at, bytes: bytes.slice() });
        return true;
      }
      return null;
    },
  };
}

/** Takes `files` in as the picker does: linked to host choice 7, then kept in memory. */
async function chosen(files, reads, gone = []) {
  globalThis.merkaloHost = { invoke: async () => [7, files.map((f, i) => [`IMG_${i}.JPG`, f.length])] };
  const picked = files.map((bytes, i) => new File([bytes], `IMG_${i}.JPG`, { type: 'image/jpeg' }));
  await linkChosen(picked);
  return picked.map((file, i) => {
    const item = keptPhoto(files[i], reads, gone.includes(i));
    keptFrom(file, item.blob);
    return item;
  });
}

async function saved(host, photos, plans = []) {
  globalThis.merkaloHost = host;
  const prepared = prepareManifest({ header, logo: null, options, photos, plans });
  const status = await writeTo('merkalobilder', (write, copier) => writeProject(prepared, write, () => {}, copier));
  return { status, prepared };
}

/** The file the writer gives from the page's bytes alone. */
async function expected(prepared) {
  const writes = [];
  await writeProject(prepared, async (bytes) => { writes.push(bytes.slice()); });
  return concat(writes);
}

test.afterEach(() => { delete globalThis.merkaloHost; });

test('chosen photos are copied by the host into their places; the file is the one the page would write', async () => {
  const files = [imageBytes('image/jpeg', 3000, 1), imageBytes('image/jpeg', 5000, 2), imageBytes('image/jpeg', 70, 3)];
  const reads = [];
  const photos = await chosen(files, reads);
  // A photo not from the dialog (dropped, pasted) goes through the page between them.
  photos.splice(1, 0, keptPhoto(imageBytes('image/jpeg', 4000, 9), reads));
  const host = hostWith({ 7: files });
  const { status, prepared } = await saved(host, photos);

  assert.equal(status, 'Datei gespeichert.');
  assert.deepEqual(host.file(), await expected(prepared));
  assert.deepEqual(reads.slice(0, 1), [4000], 'only the photo not chosen is read in the page');
  const copies = host.calls.filter((c) => c.command === 'save_copy').map((c) => c.args);
  const start = 20 + prepared.body.length;
  assert.deepEqual(copies, [
    { choice: 7, index: 0, offset: 0, length: 3000, at: start },
    { choice: 7, index: 1, offset: 0, length: 5000, at: start + 3000 + 4000 },
    { choice: 7, index: 2, offset: 0, length: 70, at: start + 3000 + 4000 + 5000 },
  ]);
});

test('a plan from a chosen file is copied too, into its place after the photos', async () => {
  const files = [imageBytes('image/jpeg', 3000, 1), imageBytes('image/jpeg', 9000, 2)];
  const reads = [];
  const [photo, taken] = await chosen(files, reads);
  const plan = { blob: taken.blob, name: 'Erdgeschoss', page: 1, picture: taken.blob, width: 40, height: 30 };
  const host = hostWith({ 7: files });
  const { status, prepared } = await saved(host, [photo, keptPhoto(imageBytes('image/jpeg', 4000, 9), reads)], [plan]);

  assert.equal(status, 'Datei gespeichert.');
  assert.deepEqual(host.file(), await expected(prepared));
  assert.deepEqual(reads.slice(0, 1), [4000], 'only the photo not chosen is read in the page');
  const copies = host.calls.filter((c) => c.command === 'save_copy').map((c) => c.args);
  const start = 20 + prepared.body.length;
  assert.deepEqual(copies, [
    { choice: 7, index: 0, offset: 0, length: 3000, at: start },
    { choice: 7, index: 1, offset: 0, length: 9000, at: start + 3000 + 4000 },
  ]);
});

test('a file no longer as chosen: the page sends its own bytes to that place', async () => {
  const files = [imageBytes('image/jpeg', 3000, 1), imageBytes('image/jpeg', 5000, 2), imageBytes('image/jpeg', 6000, 3)];
  const reads = [];
  const photos = await chosen(files, reads);
  // On disk now: other bytes, which must not reach the project.
  const host = hostWith({ 7: files.map((f) => f.map(() => 0x55)) }, new Set(['7/1']));
  const { status, prepared } = await saved(host, photos);
  assert.equal(status, 'Datei gespeichert.');
  const chunk = host.calls.find((c) => c.command === 'save_chunk' && c.args === 5000);
  assert.equal(chunk.at, 20 + prepared.body.length + 3000, 'sent to the place of the copy');
  assert.deepEqual(reads, [5000]);
  // The unchanged photos came from the host's files, here all 0x55, the changed one from the page.
  const file = host.file();
  assert.deepEqual(file.subarray(chunk.at, chunk.at + 5000), files[1]);
  assert.ok(file.subarray(chunk.at - 3000, chunk.at).every((b) => b === 0x55));
});

test('a file no longer as chosen whose kept bytes are gone too: the save fails naming the photo, and ends', async () => {
  const files = [imageBytes('image/jpeg', 3000, 1), imageBytes('image/jpeg', 5000, 2), imageBytes('image/jpeg', 6000, 3)];
  const reads = [];
  const photos = await chosen(files, reads, [1]);
  const host = hostWith({ 7: files }, new Set(['7/1']));
  await assert.rejects(saved(host, photos), { message: 'Foto 2: Die Bilddatei lässt sich nicht mehr lesen.' });
  const commands = host.calls.map((c) => c.command);
  assert.ok(commands.includes('save_abort'));
  assert.ok(!commands.includes('save_finish'));
});

test('links are made only where the host\'s newest choice is exactly the picker\'s files', async () => {
  const files = () => [new File(['abc'], 'a.jpg'), new File(['defg'], 'b.jpg')];
  const cases = [
    { what: 'the same names and sizes', answer: [3, [['a.jpg', 3], ['b.jpg', 4]]], linked: true },
    { what: 'another size', answer: [3, [['a.jpg', 3], ['b.jpg', 5]]], linked: false },
    { what: 'another name', answer: [3, [['a.jpg', 3], ['c.jpg', 4]]], linked: false },
    { what: 'fewer files', answer: [3, [['a.jpg', 3]]], linked: false },
    { what: 'no choice kept', answer: null, linked: false },
    { what: 'a refusal', answer: 'refused', linked: false },
  ];
  for (const c of cases) {
    globalThis.merkaloHost = {
      invoke: async () => {
        if (c.answer === 'refused') throw 'Nur im Hauptfenster.';
        return c.answer;
      },
    };
    const picked = files();
    assert.equal(await linkChosen(picked), picked, c.what);
    assert.deepEqual(picked.map((f) => sourceOf(f)), c.linked ? [{ choice: 3, index: 0, offset: 0 }, { choice: 3, index: 1, offset: 0 }] : [null, null], c.what);
  }
  delete globalThis.merkaloHost;
  const alone = files();
  await linkChosen(alone);
  assert.equal(sourceOf(alone[0]), null, 'without the host');
});

test('relayed bytes are linked only to the one choice their own read made', async () => {
  // What the host's newest choice is before the read and after it.
  const cases = [
    { what: 'the read made a choice', before: null, after: [4, [['Riss.jpg', 5]]], linked: true },
    { what: 'an older choice not asked for is taken first', before: [3, [['Riss.jpg', 5]]], after: null, linked: false },
    { what: 'another name', before: null, after: [4, [['Riss2.jpg', 5]]], linked: false },
    { what: 'another size', before: null, after: [4, [['Riss.jpg', 6]]], linked: false },
    { what: 'several files', before: null, after: [4, [['Riss.jpg', 5], ['Riss.jpg', 5]]], linked: false },
  ];
  for (const c of cases) {
    const answers = [c.before, c.after];
    globalThis.merkaloHost = { invoke: async (command) => (assert.equal(command, 'chosen_files'), answers.shift() ?? null) };
    const relayed = new Blob(['12345'], { type: 'image/jpeg' });
    const blob = await linkRelayed('Riss.jpg', async () => relayed);
    assert.equal(blob, relayed, c.what);
    assert.deepEqual(sourceOf(blob), c.linked ? { choice: 4, index: 0, offset: 0 } : null, c.what);
    assert.deepEqual(answers, [], c.what);
  }
});
