// The native target against a stand-in host: which blocks reach the host, in which order,
// whether large blocks pass uncopied, and how refusals become messages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openNativeTarget, IN_FLIGHT } from '../../src/app/host/save/native-target.js';
import { writeTo, CHUNK } from '../../src/app/host/save/index.js';
import { Notice } from '../../src/app/model/notice.js';

const MiB = 1024 * 1024;

/** A host that records every call; `refuse` maps a command to what it rejects with. */
function fakeHost({ begin = true, refuse = {} } = {}) {
  const calls = [];
  const received = [];
  return {
    calls,
    received,
    async invoke(command, args) {
      const call = { command };
      if (args instanceof Uint8Array) {
        call.size = args.length;
        call.view = args;
        received.push(args.slice()); // what the transport would send now
      }
      calls.push(call);
      if (command in refuse) throw refuse[command];
      return command === 'save_begin' ? begin : null;
    },
  };
}

const sizes = (host) => host.calls.map((c) => (c.command === 'save_chunk' ? c.size / MiB : c.command));

/** Bytes whose values show their position, so that order and offsets are checked too. */
function pattern(length, seed) {
  const b = new Uint8Array(length);
  for (let i = 0; i < length; i += 4096) b[i] = (i / 4096 + seed) & 0xff;
  b[length - 1] = seed;
  return b;
}

function joined(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

test('blocks are gathered to CHUNK and large ones are sent in slices of the block itself', async () => {
  assert.equal(CHUNK, 16_777_216);
  const cases = [
    { what: 'a first write of exactly CHUNK fills the buffer', writes: [16 * MiB], chunks: [16] },
    { what: 'CHUNK while the buffer holds data', writes: [1 * MiB, 16 * MiB], chunks: [1, 16] },
    { what: '40 MiB while the buffer holds data', writes: [3, 40 * MiB], chunks: [3 / MiB, 16, 16, 8] },
    { what: 'small blocks that overflow', writes: [10 * MiB, 10 * MiB, 10 * MiB], chunks: [10, 10, 10] },
    { what: 'many small blocks', writes: Array(40).fill(MiB / 2), chunks: [16, 4] },
    { what: 'empty blocks send nothing', writes: [0, 5, 0], chunks: [5 / MiB] },
  ];
  for (const c of cases) {
    const host = fakeHost();
    const target = await openNativeTarget(host, 'pdf');
    const written = c.writes.map((n, i) => pattern(n, i + 1));
    for (const block of written) await target.write(block);
    assert.equal(await target.close(), 'Datei gespeichert.');
    assert.deepEqual(sizes(host), ['save_begin', ...c.chunks, 'save_finish'], c.what);
    assert.deepEqual(joined(host.received), joined(written), c.what);
  }
});

test('a large block is passed on without a copy and the buffer is the one buffer', async () => {
  const host = fakeHost();
  const target = await openNativeTarget(host, 'merkalobilder');
  const big = pattern(40 * MiB, 9);
  await target.write(new Uint8Array(10));
  await target.write(big);
  await target.write(new Uint8Array(10));
  await target.close();
  const chunks = host.calls.filter((c) => c.command === 'save_chunk');
  assert.deepEqual(chunks.slice(1, 4).map((c) => [c.view.buffer === big.buffer, c.view.byteOffset / MiB]), [
    [true, 0],
    [true, 16],
    [true, 32],
  ]);
  assert.equal(chunks[0].view.buffer, chunks[4].view.buffer);
  assert.equal(chunks[0].view.buffer.byteLength, CHUNK);
});

test('refusals become notices', async () => {
  const long = 'ä'.repeat(500);
  const cases = [
    { refuse: { save_begin: long }, message: 'ä'.repeat(300) },
    { refuse: { save_begin: new Error('Operation not permitted') }, message: 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.' },
    { refuse: { save_chunk: 'Ungültiger Datenblock.' }, message: 'Ungültiger Datenblock.', aborted: true },
    { refuse: { save_finish: 'Der Zielordner hat sich während des Speicherns geändert.' }, message: 'Der Zielordner hat sich während des Speicherns geändert.', aborted: false },
    { refuse: { save_chunk: undefined }, message: 'Datei nicht gespeichert. Bitte prüfen Sie den Speicherort.', aborted: true },
  ];
  for (const c of cases) {
    const host = fakeHost({ refuse: c.refuse });
    globalThis.merkaloHost = host;
    await assert.rejects(
      writeTo('pdf', async (write) => write(new Uint8Array(17 * MiB))),
      (e) => e instanceof Notice && e.message === c.message,
    );
    if ('aborted' in c) assert.equal(host.calls.at(-1).command === 'save_abort', c.aborted, JSON.stringify(c.refuse));
  }
  delete globalThis.merkaloHost;
});

test('writeTo: cancelled, producer failure, success', async () => {
  let produced = false;
  globalThis.merkaloHost = fakeHost({ begin: false });
  assert.equal(await writeTo('pdf', async () => { produced = true; }), 'Speichern abgebrochen.');
  assert.equal(produced, false);

  // A producer failure aborts the session (even when the abort itself fails) and is passed on.
  const host = fakeHost({ refuse: { save_abort: 'weg' } });
  globalThis.merkaloHost = host;
  const failure = new Error('PDF-Objekt fehlt.');
  await assert.rejects(writeTo('pdf', async (write) => { await write(new Uint8Array(4)); throw failure; }), (e) => e === failure);
  assert.deepEqual(sizes(host), ['save_begin', 'save_abort']);

  const ok = fakeHost();
  globalThis.merkaloHost = ok;
  assert.equal(await writeTo('merkalobilder', async (write) => { await write(new TextEncoder().encode('MerkaloBilder/2\n')); }), 'Datei gespeichert.');
  assert.deepEqual(sizes(ok), ['save_begin', 16 / MiB, 'save_finish']);
  delete globalThis.merkaloHost;
});

/** A host that holds every save_chunk until the test answers it, as a busy host would. */
function slowHost() {
  const calls = [];
  /** @type {{ at: number, size: number, answer: (error?: unknown) => void }[]} */
  const open = [];
  let most = 0;
  return {
    calls,
    open,
    get most() { return most; },
    async invoke(command, args, at) {
      calls.push({ command, at, size: args instanceof Uint8Array ? args.length : undefined });
      if (command !== 'save_chunk') return command === 'save_begin' ? true : null;
      return new Promise((resolve, reject) => {
        open.push({ at, size: args.length, answer: (error) => (error === undefined ? resolve(null) : reject(error)) });
        most = Math.max(most, open.length);
      });
    },
    /** Answers the open call at index `i` (in the order sent). */
    answer(i, error) {
      const [call] = open.splice(i, 1);
      call.answer(error);
    },
  };
}

const turns = () => new Promise((r) => setTimeout(r, 0));

test('overlapping writes: blocks carry their place, at most IN_FLIGHT are open, each write settles with its answer', async () => {
  const host = slowHost();
  const target = await openNativeTarget(host, 'pdf');
  const settled = [];
  const writes = [];
  const blocks = [pattern(10, 1), pattern(16 * MiB, 2), pattern(5 * MiB, 3), pattern(20 * MiB, 4), pattern(2 * MiB, 5), pattern(3, 6)];
  blocks.forEach((b, i) => writes.push(target.write(b).then(() => settled.push(i))));
  await turns();
  assert.equal(host.open.length, IN_FLIGHT);
  // Answers out of order: the last one open first.
  host.answer(IN_FLIGHT - 1);
  await turns();
  assert.deepEqual(settled, [0], 'the gathered block at once; the 20 MiB block has a slice still open');
  while (host.open.length) {
    host.answer(host.open.length - 1);
    await turns();
  }
  await Promise.all(writes);
  const closing = target.close();
  await turns();
  host.answer(0); // the buffer with the last 3 bytes
  assert.equal(await closing, 'Datei gespeichert.');
  assert.equal(host.most, IN_FLIGHT);
  const chunks = host.calls.filter((c) => c.command === 'save_chunk');
  let at = 0;
  for (const c of chunks) {
    assert.equal(c.at, at, 'each block starts where the one before it ends');
    at += c.size;
  }
  assert.equal(at, blocks.reduce((n, b) => n + b.length, 0));
  assert.equal(host.calls.at(-1).command, 'save_finish');
});

test('a refusal while others are open: nothing more is sent, the abort waits for every answer', async () => {
  const host = slowHost();
  globalThis.merkaloHost = host;
  const saving = writeTo('merkalobilder', async (write) => {
    const pending = [];
    for (let i = 0; i < 8; i += 1) pending.push(write(pattern(4 * MiB, i)));
    await Promise.all(pending);
  });
  const outcome = saving.then(() => 'saved', (e) => e);
  await turns();
  assert.equal(host.open.length, IN_FLIGHT);
  host.answer(1, 'Speichern fehlgeschlagen: No space left on device (os error 28)');
  await turns();
  const sent = host.calls.length;
  assert.equal(host.calls.some((c) => c.command === 'save_abort'), false, 'no abort while blocks are open');
  while (host.open.length) {
    host.answer(0, 'Kein Speichervorgang aktiv. Bitte erneut speichern.');
    await turns();
  }
  const error = await outcome;
  assert.ok(error instanceof Notice && error.message === 'Speichern fehlgeschlagen: No space left on device (os error 28)', String(error));
  assert.deepEqual(host.calls.slice(sent).map((c) => c.command), ['save_abort']);
  delete globalThis.merkaloHost;
});
