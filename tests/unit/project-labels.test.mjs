import { test } from 'node:test';
import assert from 'node:assert/strict';
import { badgeText, pageEstimate, displayDate, clampCaption } from '../../src/app/model/labels.js';

test('page estimate: the paper alone without pages, then one "Seite" or several "Seiten"', () => {
  const cases = [[0, 'A4'], [1, 'A4 · 1 Seite'], [2, 'A4 · 2 Seiten'], [4, 'A4 · 4 Seiten'], [272, 'A4 · 272 Seiten']];
  for (const [pages, text] of cases) assert.equal(pageEstimate(pages), text, `${pages}`);
});

test('badge numbers have at least two digits', () => {
  assert.deepEqual([1, 9, 10, 99, 100, 500].map(badgeText), ['01', '09', '10', '99', '100', '500']);
});

test('capture dates show as day.month.year', () => {
  assert.equal(displayDate('2026-12-14'), '14.12.2026');
  assert.equal(displayDate('0001-01-02'), '02.01.0001');
});

test('captions are cut to 180 code units without splitting a character', () => {
  const cases = [
    ['short', 'short'],
    ['x'.repeat(180), 'x'.repeat(180)],
    ['x'.repeat(181), 'x'.repeat(180)],
    ['x'.repeat(179) + '😀', 'x'.repeat(179)],
    ['x'.repeat(178) + '😀y', 'x'.repeat(178) + '😀'],
    ['ä'.repeat(200), 'ä'.repeat(180)],
  ];
  for (const [text, expected] of cases) assert.equal(clampCaption(text), expected, `${text.length} units`);
});
