// Text blocks on plain values: what may be one, the stored list, the file's lines, loading into a
// list and the filter by the typed word.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  blockFile, blockText, fileLines, matchingBlocks, mergeBlocks, mergeSummary, readBlocks, wordStart,
} from '../../src/app/model/text-blocks.js';

test('a block is one trimmed line under the caption rules', () => {
  const cases = [
    ['Riss im Putz', 'Riss im Putz'], ['  Riss im Putz \t', 'Riss im Putz'], ['a'.repeat(180), 'a'.repeat(180)],
    ['😀'.repeat(90), '😀'.repeat(90)], ['Tab\tinnen', 'Tab\tinnen'], ['e\u0301', '\u00e9'],
    ['a'.repeat(181), null], ['😀'.repeat(90) + 'x', null], ['zwei\nZeilen', null], ['zwei\rZeilen', null],
    ['Klingel\u0007', null], ['', null], ['   ', null], [null, null], [42, null],
  ];
  for (const [value, want] of cases) assert.equal(blockText(value), want, JSON.stringify(value));
});

test('the stored list is taken whole or not at all', () => {
  assert.deepEqual(readBlocks(JSON.stringify(['Riss im Putz', 'Fuge offen'])), ['Riss im Putz', 'Fuge offen']);
  const refused = [
    null, '', 'kein JSON', '{"a":1}', '"Riss"', JSON.stringify(['Riss', 'Riss']), JSON.stringify(['Riss', 7]),
    JSON.stringify(['Riss', ' Riss2']), JSON.stringify(['a'.repeat(181)]), JSON.stringify(Array.from({ length: 501 }, (_, i) => `B${i}`)),
  ];
  for (const stored of refused) assert.deepEqual(readBlocks(stored), [], String(stored));
  assert.equal(readBlocks(JSON.stringify(Array.from({ length: 500 }, (_, i) => `B${i}`))).length, 500);
});

test('a file holds one block per line, and its lines are read with any line end', () => {
  assert.equal(blockFile(['Riss im Putz, Breite ca. 0,3 mm', 'Fuge offen']), 'Riss im Putz, Breite ca. 0,3 mm\nFuge offen\n');
  assert.equal(blockFile([]), '');
  assert.deepEqual(fileLines('\ufeffA\r\nB\rC\nD'), ['A', 'B', 'C', 'D']);
  assert.deepEqual(fileLines(blockFile(['A', 'B'])), ['A', 'B', '']);
});

test('loading adds new lines at the end, skips duplicates and bad lines, and stops at 500', () => {
  const merged = mergeBlocks(['Riss im Putz', 'Fuge offen'], [
    'Fuge offen', '', 'Abplatzung am Sockel', '  Riss im Putz  ', 'Abplatzung am Sockel', 'x'.repeat(181), 'Feuchte\u0007', ' ', 'Nässe',
  ]);
  assert.deepEqual(merged.blocks, ['Riss im Putz', 'Fuge offen', 'Abplatzung am Sockel', 'Nässe']);
  assert.deepEqual([merged.added, merged.duplicates, merged.invalid, merged.over], [2, 3, 2, 0]);
  assert.equal(mergeSummary(merged), '2 Textbausteine hinzugefügt. 3 doppelte übersprungen. 2 ungültige Zeilen übersprungen.');

  const full = Array.from({ length: 499 }, (_, i) => `B${i}`);
  const filled = mergeBlocks(full, ['neu 1', 'B3', 'neu 2', 'neu 3']);
  assert.equal(filled.blocks.length, 500);
  assert.equal(filled.blocks[499], 'neu 1');
  assert.equal(mergeSummary(filled), '1 Textbaustein hinzugefügt. 1 doppelter übersprungen. 2 nicht aufgenommen: höchstens 500 Textbausteine.');
  assert.equal(mergeSummary(mergeBlocks(['A'], ['A', ''])), 'Keine neuen Textbausteine. 1 doppelter übersprungen.');
});

test('the word before the caret picks the blocks with a word beginning with it', () => {
  const blocks = ['Riss im Putz', 'Putzschaden am Sockel', 'Abriss der Wand', 'Überputz entfernt', 'Fuge offen'];
  const cases = [
    ['', blocks], ['ri', ['Riss im Putz']], ['PUTZ', ['Riss im Putz', 'Putzschaden am Sockel']],
    ['über', ['Überputz entfernt']], ['wand', ['Abriss der Wand']], ['xyz', []],
  ];
  for (const [word, want] of cases) assert.deepEqual(matchingBlocks(blocks, word), want, word);
  const cases2 = [['Foto: Ris', 9, 6], ['Foto: Ris', 5, 5], ['Foto ', 5, 5], ['Übergang', 8, 0], ['a,b', 3, 2], ['Süd-Ost', 7, 0]];
  for (const [text, caret, want] of cases2) assert.equal(wordStart(text, caret), want, `${text}@${caret}`);
});
