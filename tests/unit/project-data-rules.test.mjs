// The rules for the project data and the data URL conversion, on plain values.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanText, isDate, textOK, validHeader } from '../../src/app/model/text-rules.js';
import { dataURL, unpack } from '../../src/app/media/data-url.js';
import { dateOfDigits, partOrder } from '../../src/app/views/project-data/typed-date.js';

const INVALID = 'Keine gültige MerkaloBilder-Projektdatei.';
const DAMAGED = 'Die Projektdatei enthält beschädigte Bilddaten.';
const MiB = 1048576;

test('eight digits typed in a row are a date read day, month, year, when there is such a day', () => {
  const cases = [
    ['03122026', '2026-12-03'], ['29022024', '2024-02-29'], ['01010001', '0001-01-01'], ['31129999', '9999-12-31'],
    ['29022026', null], ['31042026', null], ['00122026', null], ['03132026', null], ['03120000', null],
    ['0312202', null], ['031220261', null], ['0312 026', null],
  ];
  for (const [digits, date] of cases) assert.equal(dateOfDigits(digits), date, digits);
  // In the order of the field's language.
  assert.deepEqual(partOrder('de-DE'), ['day', 'month', 'year']);
  assert.deepEqual(partOrder('en-US'), ['month', 'day', 'year']);
  assert.deepEqual(partOrder('sv-SE'), ['year', 'month', 'day']);
  assert.equal(dateOfDigits('12032026', partOrder('en-US')), '2026-12-03');
  assert.equal(dateOfDigits('20261203', partOrder('sv-SE')), '2026-12-03');
});

test('isDate accepts real calendar days only', () => {
  const cases = [
    ['', true], ['2000-02-29', true], ['0001-01-01', true], ['9999-12-31', true], ['0099-12-31', true],
    ['2024-02-29', true], ['1900-02-29', false], ['2026-04-31', false], ['2026-13-01', false],
    ['2026-00-10', false], ['2026-01-00', false], ['0000-01-01', false], ['2026-1-05', false],
    ['26-01-05', false], ['2026-01-05 ', false], ['２０２６-01-05', false], ['+02026-01-05', false],
    [null, false], [20260105, false], [undefined, false],
  ];
  for (const [value, want] of cases) assert.equal(isDate(value), want, JSON.stringify(value));
});

test('textOK counts UTF-16 code units and refuses control characters except tab and line breaks', () => {
  const cases = [
    ['a'.repeat(90), 90, true], ['a'.repeat(91), 90, false], ['😀'.repeat(45), 90, true],
    ['😀'.repeat(45) + 'x', 90, false], ['', 90, true], ['a\tb\nc\rd', 90, true],
    ['a\u0007', 90, false], ['\u0000', 90, false], ['\u000b', 90, false], ['\u000c', 90, false],
    ['\u001f', 90, false], ['\u007f', 90, false], ['\u0080 ä ß', 90, true], [42, 90, false], [null, 90, false],
  ];
  for (const [value, limit, want] of cases) assert.equal(textOK(value, limit), want, JSON.stringify(value));
});

test('cleanText leaves only what the file takes: breaks become LF in captions, a space in a line', () => {
  const cases = [
    // text, as a caption, as a single-line field
    ['Riss\u000bWand', 'Riss\nWand', 'Riss Wand'],
    ['a\u000cb\u0085c\u2028d\u2029e', 'a\nb\nc\nd\ne', 'a b c d e'],
    ['a\r\nb\rc\nd', 'a\r\nb\rc\nd', 'a b c d'],
    ['a\tb', 'a\tb', 'a\tb'],
    ['\u0000a\u0007b\u0008\u000e\u001f\u007fc', 'abc', 'abc'],
    ['ä ß 😀 \u0080\u00a0', 'ä ß 😀 \u0080\u00a0', 'ä ß 😀 \u0080\u00a0'],
    ['\u000b\u0007\u000b', '\n\n', '  '],
    ['', '', ''],
  ];
  for (const [text, caption, line] of cases) {
    assert.equal(cleanText(text, false), caption, JSON.stringify(text));
    assert.equal(cleanText(text, true), line, JSON.stringify(text));
    assert.ok(textOK(cleanText(text, false), 180) && validHeader({ project: cleanText(text, true), location: '', date: '', author: '' }));
  }
  // Every code unit a file refuses is cleaned away in both kinds.
  for (let c = 0; c < 0x80; c += 1) {
    const text = `x${String.fromCharCode(c)}y`;
    assert.ok(textOK(cleanText(text, false), 180), `U+${c.toString(16)}`);
    assert.ok(!/[\r\n]/.test(cleanText(text, true)) && textOK(cleanText(text, true), 90), `U+${c.toString(16)}`);
  }
});

test('validHeader checks all four fields, and line breaks are refused in them', () => {
  const ok = { project: 'Wohnhaus Bergstraße', location: 'Ort', date: '2026-12-14', author: 'A\tB' };
  assert.equal(validHeader(ok), true);
  assert.equal(validHeader({ ...ok, date: '' }), true);
  for (const [key, value] of [
    ['author', 'A\u0007'], ['project', 'a\nb'], ['location', 'a\rb'], ['location', 'x'.repeat(91)],
    ['date', '2026-02-30'], ['project', undefined], ['author', 5],
  ]) {
    assert.equal(validHeader({ ...ok, [key]: value }), false, `${key}=${JSON.stringify(value)}`);
  }
  assert.equal(validHeader(null), false);
  assert.equal(validHeader('text'), false);
});

test('dataURL and unpack are inverse for every byte value and padding length', async () => {
  for (const length of [1, 2, 3, 4, 100000]) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 37 + 11) & 0xff);
    for (const type of ['image/png', 'image/jpeg', 'image/webp']) {
      const url = await dataURL(new Blob([bytes], { type }));
      assert.equal(url, `data:${type};base64,${Buffer.from(bytes).toString('base64')}`);
      const back = unpack(url, 2 * MiB);
      assert.equal(back.type, type);
      assert.deepEqual(new Uint8Array(await back.arrayBuffer()), bytes);
    }
  }
});

test('unpack refuses malformed data URLs with the message of each step', () => {
  const limit = 2 * MiB;
  const exact = Buffer.alloc(limit).toString('base64');
  const over = Buffer.alloc(limit + 1).toString('base64');
  const cases = [
    [42, INVALID],
    [null, INVALID],
    ['data:image/png;base64,' + 'A'.repeat(2796236), INVALID], // longer than the text limit
    ['data:image/gif;base64,AAAA', INVALID],
    ['data:IMAGE/PNG;base64,AAAA', INVALID],
    ['data:image/png,AAAA', INVALID],
    [' data:image/png;base64,AAAA', INVALID],
    ['data:image/png;base64,', INVALID],
    ['data:image/png;base64,AAA', INVALID],
    ['data:image/png;base64,AA-A', INVALID],
    ['data:image/png;base64,AA A', INVALID],
    ['data:image/png;base64,A=AA', DAMAGED],
    ['data:image/png;base64,A===', DAMAGED],
    ['data:image/png;base64,AA==AAAA', DAMAGED],
    ['data:image/png;base64,' + over, INVALID],
  ];
  for (const [src, message] of cases) {
    assert.throws(() => unpack(src, limit), { name: 'Notice', message }, String(src).slice(0, 40));
  }
  assert.equal(unpack('data:image/png;base64,' + exact, limit).size, limit);
});
