// Writes the reference reports of tests/fixtures/report-v2/ with the code as it is now: the
// reports that a project using none of the later output options must keep getting, byte for
// byte. Run by hand after `make ui`, only when those reports are meant to change.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openReportPage } from '../tests/browser/report-fixtures.mjs';

const dir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../tests/fixtures/report-v2');
const cases = JSON.parse(await readFile(path.join(dir, 'cases.json'), 'utf8'));
const app = await openReportPage(dir);
try {
  for (const c of cases) {
    const r = await app.page.evaluate(([input, name]) => window.buildReport(input, name), [c.input, `${c.name}.pdf`]);
    if (r.error) throw new Error(`${c.name}: ${r.error}`);
    console.log(`${c.name}.pdf: ${r.length} bytes`);
  }
} finally {
  await app.close();
}
