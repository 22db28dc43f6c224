import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { clean, textBytes, unicodeMap, fontDictionary, extra, codes } from '../../src/app/formats/pdf/text.js';

test('clean', async (t) => {
  const cases = [
    ['tab, line break and two spaces fold, ends trimmed', ' \tRiss\n\r in  der\u00a0Wand  ', 'Riss in der Wand'],
    ['every listed blank and control character becomes one space',
      'a\u0000\u001f\u007f\u0080\u009f\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeffb', 'a b'],
    ['decomposed a + combining diaeresis composes', 'Ba\u0308r', 'B\u00e4r'],
    ['hyphen variants to hyphen-minus', 'a\u00adb\u2010c\u2011d\u2212e', 'a-b-c-d-e'],
    ['capital sharp s to SS, small sharp s stays', 'STRA\u1e9eE Stra\u00dfe', 'STRASSE Stra\u00dfe'],
    ['missing value', undefined, ''],
    ['null', null, ''],
    ['number', 42, '42'],
    ['only blanks', ' \t\n ', ''],
    ['zero-width non-joiner is not white space', 'a\u200cb', 'a\u200cb'],
  ];
  for (const [name, input, expected] of cases) {
    await t.test(name, () => assert.equal(clean(input), expected));
  }
  await t.test('cleaning twice equals cleaning once', () => {
    for (const input of ['\u1e9e\u0323 x', ' a\u0308 \u00ad ', 'x\u00a0\u0301y', ...cases.map((c) => c[1])]) {
      assert.equal(clean(clean(input)), clean(input), JSON.stringify(input));
    }
  });
});

test('textBytes maps to WinAnsi codes as lowercase hex', async (t) => {
  const cases = [
    ['composed ä', clean('a\u0308'), 'e4'],
    ['ß', '\u00df', 'df'],
    ['euro', '\u20ac', '80'],
    ['en dash', '\u2013', '96'],
    ['ellipsis', '\u2026', '85'],
    ['middle dot', '\u00b7', 'b7'],
    ['German quotes', '\u201eja\u201c', '846a6193'],
    ['Ł', '\u0141', '3f'],
    ['Chinese character', '\u6c34', '3f'],
    ['emoji outside the BMP is one character', '\u{1f600}', '3f'],
    ['lone surrogate', '\ud800', '3f'],
    ['parentheses and backslash need no escaping', 'a(b)\\c', '612862295c63'],
    ['PDF operators stay text', ') Tj ET', '2920546a204554'],
  ];
  for (const [name, input, expected] of cases) {
    await t.test(name, () => assert.equal(textBytes(input), expected));
  }
  await t.test('after cleaning only printable codes occur', () => {
    let all = '';
    for (let cp = 0; cp <= 0x2200; cp++) all += String.fromCodePoint(cp);
    const bytes = textBytes(clean(all)).match(/../g).map((h) => parseInt(h, 16));
    for (const b of bytes) {
      const ok = (b >= 0x20 && b <= 0x7e) || (b >= 0xa1 && b <= 0xff && b !== 0xad) || codes.has(extra[b - 0x80] ?? '');
      assert.ok(ok, `byte ${b.toString(16)}`);
    }
  });
});

test('ToUnicode CMap', () => {
  const lines = unicodeMap().split('\n');
  assert.equal(lines.length, 46);
  assert.ok(!unicodeMap().endsWith('\n'));
  assert.deepEqual(lines.slice(0, 14), [
    '/CIDInit /ProcSet findresource begin', '12 dict begin', 'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /WinAnsi-UCS def', '/CMapType 2 def', '1 begincodespacerange', '<00> <ff>',
    'endcodespacerange', '2 beginbfrange', '<20> <7e> <0020>', '<a0> <ff> <00a0>', 'endbfrange',
    '27 beginbfchar',
  ]);
  const chars = lines.slice(14, 41);
  assert.equal(chars[0], '<80> <20ac>');
  assert.equal(chars[26], '<9f> <0178>');
  assert.deepEqual(chars.filter((l) => /^<(81|8d|8f|90|9d)>/.test(l)), [], 'unassigned codes have no entry');
  // Every entry agrees with Windows-1252 as iconv decodes it.
  const entries = chars.map((l) => /^<([0-9a-f]{2})> <([0-9a-f]{4})>$/.exec(l));
  const utf16 = execFileSync('iconv', ['-f', 'CP1252', '-t', 'UTF-16BE'], {
    input: Buffer.from(entries.map((m) => parseInt(m[1], 16))),
  });
  assert.deepEqual(entries.map((m) => m[2]), utf16.toString('hex').match(/.{4}/g));
  assert.deepEqual(lines.slice(41), ['endbfchar', 'endcmap', 'CMapName currentdict /CMap defineresource pop', 'end', 'end']);
  assert.match(unicodeMap(), /^[\x0a\x20-\x7e]*$/, 'ASCII only');
});

test('font dictionary', () => {
  assert.equal(fontDictionary('Helvetica-Bold', 1),
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding /ToUnicode 1 0 R >>');
});
