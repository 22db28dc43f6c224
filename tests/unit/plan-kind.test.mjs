import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPlanSize, isPdf, pageSizeOK } from '../../src/app/media/plans/plan-kind.js';

const MiB = 1048576;
const bytes = (...parts) => new Uint8Array(Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : Buffer.from(p)))));

test('a PDF is known by its header within the first 1024 bytes, wherever the file name says', () => {
  const cases = [
    [bytes('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n'), true],
    [bytes('%PDF-2.0'), true],
    // Junk some programs write before the header.
    [bytes(new Uint8Array(1019), '%PDF-1.4'), true],
    [bytes(new Uint8Array(1020), '%PDF-1.4'), false],
    [bytes('%PDF'), false],
    [bytes('%pdf-1.7'), false],
    [bytes('%!PS-Adobe-3.0 %PDF-'), true],
    [bytes([0x89], 'PNG\r\n\x1a\n'), false],
    [new Uint8Array(0), false],
  ];
  for (const [head, want] of cases) assert.equal(isPdf(head), want, Buffer.from(head.slice(0, 24)).toString('latin1'));
});

test('a plan file is 1 byte to 32 MiB; a page at most 14400 pt on its longer side', () => {
  for (const size of [1, 32 * MiB]) assert.doesNotThrow(() => checkPlanSize(/** @type {any} */ ({ size })), String(size));
  for (const size of [0, 32 * MiB + 1]) assert.throws(() => checkPlanSize(/** @type {any} */ ({ size })), { name: 'Notice', message: 'Plan fehlt oder überschreitet 32 MiB.' });
  assert.throws(() => checkPlanSize(/** @type {any} */ (null)), { name: 'Notice' });
  const pages = [
    [[14400, 14400], true], [[1, 14400], true], [[14400.5, 10], false], [[10, 14401], false],
    [[0, 100], false], [[100, -1], false], [[NaN, 100], false],
  ];
  for (const [[w, h], want] of pages) assert.equal(pageSizeOK(w, h), want, `${w} × ${h}`);
});
