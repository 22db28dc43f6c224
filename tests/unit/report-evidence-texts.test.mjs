// Texts of the cover page, the outline and the document information, and the file names photos
// keep: pure functions, checked against tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { captureSpan, createdText } from '../../src/app/formats/pdf/cover.js';
import { pdfDate, photoEntryTitle } from '../../src/app/formats/pdf/outline.js';
import { textString } from '../../src/app/formats/pdf/text.js';
import { typography } from '../../src/app/formats/pdf/typography.js';
import { fileName } from '../../src/app/model/file-name.js';

test('the span of the capture dates', () => {
  const table = [
    [['2026-12-03', '2026-12-14', '2026-12-05'], 'Aufnahmen vom 3.–14.12.2026'],
    [['2026-12-14', '2026-12-14'], 'Aufnahmen vom 14.12.2026'],
    [['2026-12-14'], 'Aufnahme vom 14.12.2026'],
    [['2026-11-28', '2026-12-14'], 'Aufnahmen vom 28.11.–14.12.2026'],
    [['2025-12-30', '2026-01-02'], 'Aufnahmen vom 30.12.2025–2.1.2026'],
    [['2026-12-03', '', '2026-12-04', ''], 'Aufnahmen vom 3.–4.12.2026 (2 Fotos ohne Aufnahmedatum)'],
    [['2026-12-03', ''], 'Aufnahmen vom 3.12.2026 (1 Foto ohne Aufnahmedatum)'],
    [['', ''], 'Alle Fotos ohne Aufnahmedatum'],
    [[''], 'Ohne Aufnahmedatum'],
  ];
  for (const [dates, want] of table) assert.equal(captureSpan(dates), want, dates.join(','));
});

test('dates of the report in local time, for the page and for the document information', () => {
  const when = new Date(2026, 11, 9, 4, 5, 6);
  assert.equal(createdText(when), '09.12.2026, 04:05 Uhr');
  assert.match(pdfDate(when), /^D:20261209040506(Z|[+-]\d\d'\d\d')$/);
  const offset = -when.getTimezoneOffset();
  if (offset === 0) assert.ok(pdfDate(when).endsWith('Z'));
});

test('text strings are cleaned, shown as the pages would show them, and need no escaping', () => {
  const hex = (s) => `<feff${[...s].map((c) => c.codePointAt(0).toString(16).padStart(4, '0')).join('')}>`;
  const table = [
    ['Müller & Söhne', hex('Müller & Söhne')],
    ['a(b)\\c', hex('a(b)\\c')],
    ['  Zeile\neins\t zwei ', hex('Zeile eins zwei')],
    ['Kosten 1.200 € – „ok“', hex('Kosten 1.200 € – „ok“')],
    ['Łódź 😀', hex('?ód? ?')],
    ['STRAẞE', hex('STRASSE')],
    ['', '<feff>'],
  ];
  for (const [value, want] of table) assert.equal(textString(value), want, value);
});

test('photo bookmarks: number and caption, shortened to one line', () => {
  const typo = typography();
  assert.equal(photoEntryTitle(typo, 1, ''), 'Foto 01');
  assert.equal(photoEntryTitle(typo, 12, 'Riss\nüber der Tür'), 'Foto 12 – Riss über der Tür');
  const long = photoEntryTitle(typo, 3, 'Wort '.repeat(40));
  assert.match(long, /^Foto 03 – (Wort )+Wor…$/);
});

test('a file name is the last part of a path, storable, at most 255 characters', () => {
  const table = [
    ['IMG_0001.JPG', 'IMG_0001.JPG'],
    ['/home/kim/Fotos/Fassade Süd.jpg', 'Fassade Süd.jpg'],
    ['C:\\Bilder\\a.png', 'a.png'],
    ['zeile\neins.jpg', 'zeile eins.jpg'],
    ['ton\u0007.jpg', 'ton.jpg'],
    ['x'.repeat(300), 'x'.repeat(255)],
    ['x'.repeat(254) + '😀', 'x'.repeat(254)],
    [undefined, ''],
    [42, ''],
  ];
  for (const [value, want] of table) assert.equal(fileName(value), want, String(value).slice(0, 40));
});
