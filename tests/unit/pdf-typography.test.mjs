import { test } from 'node:test';
import assert from 'node:assert/strict';
import { typography, shorten } from '../../src/app/formats/pdf/typography.js';

const { width, wrap } = typography();

test('width uses Helvetica advance widths, scaled from 1000 units', async (t) => {
  // Values of the published Helvetica / Helvetica-Bold metrics.
  const cases = [
    ['W', 1000, false, 944],
    ['i', 1000, false, 222],
    ['i', 1000, true, 278],
    ['ä', 1000, false, 556],
    ['ß', 1000, true, 611],
    ['€', 1000, false, 556],
    ['@', 1000, false, 1015],
    ['@', 1000, true, 975],
    ['Straße 12', 10, false, 43.91],
    ['Ł?水', 1000, false, 3 * 556],
    ['\u{1f600}', 1000, true, 611],
  ];
  for (const [text, size, bold, expected] of cases) {
    await t.test(`${text} ${size}${bold ? ' bold' : ''}`, () => {
      assert.ok(Math.abs(width(text, size, bold) - expected) < 1e-9, `${width(text, size, bold)}`);
    });
  }
});

test('wrap', async (t) => {
  const cases = [
    ['empty text gives no lines', '', 100, 10, []],
    ['blank text gives no lines', ' \t ', 100, 10, []],
    ['missing value gives no lines', undefined, 100, 10, []],
    ['a short text stays one line', 'Riss  in der\tWand', 500, 10, ['Riss in der Wand']],
    ['exactly 0.98 of the limit fits', 'i i', 737, 1000, ['i i']],
    ['just above 0.98 of the limit breaks', 'i i', 736, 1000, ['i', 'i']],
    ['a non-breaking space separates words', 'i\u00a0i', 736, 1000, ['i', 'i']],
    ['a single too-wide character forms its own line', 'WW', 10, 100, ['W', 'W']],
    ['a word that fits alone moves whole to the next line', 'ab Wand', 3000, 1000, ['ab', 'Wand']],
    ['the end of a broken word is joined by the next word', 'WWWWW i', 3000, 1000, ['WWW', 'WW i']],
  ];
  for (const [name, value, limit, size, expected] of cases) {
    await t.test(name, () => assert.deepEqual(wrap(value, limit, size), expected));
  }
  await t.test('a long word breaks between characters, every line fits', () => {
    const word = 'Bauteil_Treppenhaus_Nord_Obergeschoss_Fensterlaibung_links.jpg';
    const lines = wrap(word, 120, 11);
    assert.ok(lines.length > 2);
    assert.equal(lines.join(''), word);
    for (const l of lines) assert.ok(width(l, 11) <= 0.98 * 120, l);
    for (const [i, l] of lines.slice(0, -1).entries()) {
      assert.ok(width(l + lines[i + 1][0], 11) > 0.98 * 120, 'lines are filled greedily');
    }
  });
  await t.test('bold measures bold', () => {
    const text = 'mmmm mmmm';
    assert.deepEqual(wrap(text, width(text, 10) / 0.98 + 0.01, 10), [text]);
    assert.equal(wrap(text, width(text, 10) / 0.98 + 0.01, 10, { bold: true }).length, 2);
  });
});

test('shorten', async (t) => {
  const cases = [
    ['three lines to two', ['eins zwei', 'drei vier', 'fünf'], 2, ['eins zwei', 'drei vie\u2026']],
    ['to one', ['eins', 'zwei'], 1, ['ein\u2026']],
    ['a one-character line becomes the ellipsis alone', ['a', 'b', 'c'], 2, ['a', '\u2026']],
    ['a character outside the BMP is removed whole', ['x\u{1f600}', 'y'], 1, ['x\u2026']],
    ['no more lines than the count: unchanged', ['a', 'b'], 2, ['a', 'b']],
  ];
  for (const [name, lines, count, expected] of cases) {
    await t.test(name, () => assert.deepEqual(shorten(lines, count), expected));
  }
});
