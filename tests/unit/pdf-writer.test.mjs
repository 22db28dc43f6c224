import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Pdf, FILE_HEADER } from '../../src/app/formats/pdf/writer.js';

/** A sink that keeps every piece it gets, and optionally fails on a given call. */
function recorder({ failOn = 0, delay = false } = {}) {
  const pieces = [];
  let busy = false;
  const sink = async (bytes) => {
    assert.ok(!busy, 'the writer waits for each sink call');
    assert.ok(bytes instanceof Uint8Array);
    if (pieces.length + 1 === failOn) throw new Error('Ziel voll');
    pieces.push(bytes);
    if (delay) {
      busy = true;
      await new Promise((r) => setTimeout(r, 1));
      busy = false;
    }
  };
  const bytes = () => Buffer.concat(pieces);
  return { sink, pieces, bytes, text: () => bytes().toString('latin1') };
}

/** Parses the cross-reference table and trailer back out of a whole file. */
function parseEnd(file) {
  const startxref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(file)[1]);
  const m = /^xref\n0 (\d+)\n/.exec(file.slice(startxref));
  assert.ok(m, 'startxref points at "xref"');
  const count = Number(m[1]);
  const body = file.slice(startxref + m[0].length, startxref + m[0].length + 20 * count);
  const entries = [];
  for (let i = 0; i < count; i++) entries.push(body.slice(20 * i, 20 * i + 20));
  const trailer = file.slice(startxref + m[0].length + 20 * count);
  return { startxref, count, entries, trailer };
}

test('header, objects 1 to 10, table and trailer parse back', async () => {
  const out = recorder({ delay: true });
  const pdf = new Pdf(out.sink);
  await pdf.write(FILE_HEADER);
  assert.equal(pdf.length, 19);
  assert.deepEqual([...out.pieces[0]], [
    0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x36, 0x0a,
    0x25, 0xc3, 0xa2, 0xc3, 0xa3, 0xc3, 0x8f, 0xc3, 0x93, 0x0a,
  ]);
  for (let i = 1; i <= 9; i++) assert.equal(await pdf.add(`<< /N ${i} /T (Grüße) >>`), i);
  const root = await pdf.stream('/Type /Test', new Uint8Array([0, 255, 10, 13]));
  assert.equal(root, 10);
  const size = await pdf.finish(root);

  const file = out.text();
  assert.equal(size, out.bytes().length, 'returned length is what the sink received');
  assert.equal(size, pdf.length);
  const { count, entries, trailer } = parseEnd(file);
  assert.equal(count, 11);
  assert.equal(entries[0], '0000000000 65535 f \n');
  entries.forEach((entry, n) => {
    assert.equal(entry.length, 20);
    if (n === 0) return;
    const m = /^(\d{10}) 00000 n \n$/.exec(entry);
    assert.ok(m, `entry ${n}: ${JSON.stringify(entry)}`);
    assert.ok(file.startsWith(`${n} 0 obj\n`, Number(m[1])), `offset of object ${n}`);
  });
  assert.equal(trailer, `trailer\n<< /Size 11 /Root 10 0 R >>\nstartxref\n${parseEnd(file).startxref}\n%%EOF\n`);
  assert.ok(file.startsWith('1 0 obj\n<< /N 1 /T (Gr\u00c3\u00bc\u00c3\u009fe) >>\nendobj\n2 0 obj\n', 19), 'first object at 19, text as UTF-8');
});

test('stream objects carry the exact data length', async (t) => {
  const cases = [
    { name: 'empty, empty dictionary', dict: '', data: new Uint8Array(0), expect: '1 0 obj\n<<  /Length 0 >>\nstream\n\nendstream\nendobj\n' },
    { name: 'binary data', dict: '/Filter /DCTDecode', data: new Uint8Array([0x0a, 0xff, 0x00]), expect: '1 0 obj\n<< /Filter /DCTDecode /Length 3 >>\nstream\n\n\u00ff\u0000\nendstream\nendobj\n' },
    { name: 'text data as UTF-8', dict: '', data: '€', expect: '1 0 obj\n<<  /Length 3 >>\nstream\n\u00e2\u0082\u00ac\nendstream\nendobj\n' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const out = recorder();
      const pdf = new Pdf(out.sink);
      await pdf.stream(c.dict, c.data);
      assert.equal(out.text(), c.expect);
    });
  }
});

test('large stream data reaches the sink uncopied', async () => {
  const out = recorder();
  const pdf = new Pdf(out.sink);
  const data = new Uint8Array(1 << 20).fill(7);
  await pdf.stream('', data);
  assert.ok(out.pieces.includes(data), 'the same array, not a copy');
});

test('a number reserved first and written last stands at its late offset', async () => {
  const out = recorder();
  const pdf = new Pdf(out.sink);
  await pdf.write(FILE_HEADER);
  const tree = pdf.reserve();
  const a = await pdf.add('(a)');
  const b = await pdf.add('(b)');
  const late = pdf.length;
  await pdf.put(tree, '<< /Late true >>');
  await pdf.finish(b);
  const { count, entries } = parseEnd(out.text());
  assert.deepEqual([tree, a, b, count], [1, 2, 3, 4]);
  assert.equal(entries[1], `${String(late).padStart(10, '0')} 00000 n \n`);
  const offsets = entries.slice(1).map((e) => Number(e.slice(0, 10)));
  assert.ok(offsets[1] < offsets[2] && offsets[2] < offsets[0], 'table in number order, not file order');
});

test('finish with a reserved number never written fails and writes nothing', async () => {
  const out = recorder();
  const pdf = new Pdf(out.sink);
  await pdf.add('(a)');
  pdf.reserve();
  const before = out.pieces.length;
  await assert.rejects(pdf.finish(1), { message: 'PDF-Objekt fehlt.' });
  assert.equal(out.pieces.length, before);
  assert.doesNotMatch(out.text(), /xref|trailer/);
});

test('writing a number that was not reserved, or twice, is refused', async (t) => {
  for (const [name, number] of [['unreserved', 5], ['zero', 0], ['already written', 1]]) {
    await t.test(name, async () => {
      const pdf = new Pdf(() => {});
      await pdf.add('(a)');
      pdf.reserve();
      await assert.rejects(pdf.put(number, '(x)'), /PDF-Objektnummer/);
    });
  }
});

test('a sink failure is passed on unchanged and ends the operation', async () => {
  const out = recorder({ failOn: 2 });
  const pdf = new Pdf(out.sink);
  await assert.rejects(pdf.add('(a)'), { message: 'Ziel voll' });
  assert.equal(out.pieces.length, 1);
});
