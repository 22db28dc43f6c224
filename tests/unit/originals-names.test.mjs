// The names of the original photos outside the project, as the ZIP uses them; the host cleans and
// numbers a folder's names by the same rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { cleanName, originalName, numberedName, freeName, sumsLine, MAX_NAME_BYTES } from '../../src/app/formats/originals/index.js';

const bytes = (/** @type {string} */ s) => new TextEncoder().encode(s).length;

test('names are cleaned as one file name', () => {
  const cases = [
    ['Foto 07.jpg', 'Foto 07.jpg'],
    ['Bergstraße 12.JPG', 'Bergstraße 12.JPG'],
    ['a/b.jpg', 'a_b.jpg'],
    ['../x.png', '.._x.png'],
    ['line\nbreak\t.jpg', 'line_break_.jpg'],
    ['del\u007f.jpg', 'del_.jpg'],
    ['c1\u0085.jpg', 'c1_.jpg'],
    ['back\\slash.jpg', 'back\\slash.jpg'],
    ['.versteckt', '.versteckt'],
    ['', null],
    ['.', null],
    ['..', null],
    ['x'.repeat(250) + '.jpeg', 'x'.repeat(195) + '.jpeg'],
    ['ä'.repeat(150) + '.png', 'ä'.repeat(98) + '.png'],
  ];
  for (const [given, cleaned] of cases) assert.equal(cleanName(given), cleaned, JSON.stringify(given));
  assert.ok(bytes(/** @type {string} */ (cleanName('ä'.repeat(150) + '.png'))) <= MAX_NAME_BYTES);
});

test('a photo without a usable name is "Foto" with its number and its type', () => {
  const blob = (/** @type {string} */ type) => /** @type {Blob} */ ({ type });
  assert.equal(originalName({ name: 'Riss.jpg', blob: blob('image/jpeg') }, 0), 'Riss.jpg');
  assert.equal(originalName({ name: '', blob: blob('image/jpeg') }, 6), 'Foto 07.jpg');
  assert.equal(originalName({ blob: blob('image/png') }, 11), 'Foto 12.png');
  assert.equal(originalName({ name: '..', blob: blob('image/webp') }, 0), 'Foto 01.webp');
});

test('a name taken gets " (2)", " (3)" … before its extension', () => {
  const cases = [['Foto 07.jpg', 1, 'Foto 07.jpg'], ['Foto 07.jpg', 2, 'Foto 07 (2).jpg'], ['SHA256SUMS', 2, 'SHA256SUMS (2)'],
    ['.versteckt', 3, '.versteckt (3)'], ['a.tar.gz', 2, 'a.tar (2).gz']];
  for (const [name, n, numbered] of cases) assert.equal(numberedName(/** @type {string} */ (name), /** @type {number} */ (n)), numbered);
  const taken = new Set();
  assert.deepEqual(['a.jpg', 'a.jpg', 'a (2).jpg', 'a.jpg'].map((name) => freeName(name, taken)), ['a.jpg', 'a (2).jpg', 'a (2) (2).jpg', 'a (3).jpg']);
});

test('sums lines are read back by sha256sum -c, backslashes and line breaks too', () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'merkalo-sums-'));
  try {
    const files = { 'Foto 01.jpg': 'eins', 'a\\b.jpg': 'zwei', 'line\nbreak.jpg': 'drei' };
    let sums = '';
    for (const [name, content] of Object.entries(files)) {
      writeFileSync(path.join(dir, name), content);
      sums += sumsLine(createHash('sha256').update(content).digest('hex'), name);
    }
    writeFileSync(path.join(dir, 'SHA256SUMS'), sums);
    execFileSync('sha256sum', ['--strict', '-c', 'SHA256SUMS'], { cwd: dir, stdio: 'pipe' });
    // sha256sum writes the same lines.
    assert.equal(execFileSync('sha256sum', Object.keys(files), { cwd: dir }).toString(), sums);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
