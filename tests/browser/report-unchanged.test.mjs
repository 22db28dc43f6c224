// A report that uses none of the later output options is the report the earlier code wrote, byte
// for byte: the references in tests/fixtures/report-v2/ were written by that code
// (scripts/make-report-fixture.mjs) and are compared here with what the code writes now.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, copyFile, readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openReportPage, tempDir } from './report-fixtures.mjs';

const fixtures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../fixtures/report-v2');
const cases = JSON.parse(await readFile(path.join(fixtures, 'cases.json'), 'utf8'));

let dir;
let app;
before(async () => {
  dir = await tempDir();
  for (const name of await readdir(fixtures)) {
    if (!name.endsWith('.pdf')) await copyFile(path.join(fixtures, name), path.join(dir, name));
  }
  app = await openReportPage(dir);
});
after(async () => {
  await app?.close();
  await rm(dir, { recursive: true, force: true });
});

// Each case as stored, and again with the later options given and switched off.
const variants = [
  { label: 'as before', extra: {} },
  { label: 'cover and index off', extra: { cover: false, index: false } },
];

test('reports without cover page and photo index are written exactly as before', async () => {
  for (const c of cases) {
    const expected = await readFile(path.join(fixtures, `${c.name}.pdf`));
    for (const v of variants) {
      const name = `${c.name}-${v.extra.cover === false ? 'off' : 'plain'}.pdf`;
      const r = await app.page.evaluate(([input, name]) => window.buildReport(input, name), [{ ...c.input, ...v.extra }, name]);
      assert.equal(r.error, null, `${c.name}, ${v.label}`);
      const actual = await readFile(path.join(dir, name));
      assert.ok(actual.equals(expected), `${c.name}, ${v.label}: ${actual.length} bytes against ${expected.length}`);
    }
  }
});
