import { test } from 'node:test';
import assert from 'node:assert/strict';
import { badgeText, pageEstimate, displayDate, clampCaption } from '../../src/app/project/labels.js';

test('page estimate: photos divided by photos per page, rounded up', () => {
  const cases = [
    [0, 4, 'A4'], [0, 2, 'A4'], [1, 4, 'A4 · 1 Seite'], [4, 4, 'A4 · 1 Seite'], [5, 4, 'A4 · 2 Seiten'],
    [9, 4, 'A4 · 3 Seiten'], [9, 2, 'A4 · 5 Seiten'], [2, 2, 'A4 · 1 Seite'], [500, 4, 'A4 · 125 Seiten'], [499, 2, 'A4 · 250 Seiten'],
  ];
  for (const [count, perPage, text] of cases) assert.equal(pageEstimate(count, perPage), text, `${count}/${perPage}`);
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
