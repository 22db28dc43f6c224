// The example project's reports and the project files saved from it, compared byte for byte with
// what the code wrote before the one-home-per-concern rework (scripts/byte-identity.mjs). A
// difference means a change that was meant to change nothing changed what a user keeps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeOutputs } from '../../scripts/byte-identity.mjs';

const EXPECTED = {
  report: 'f537dd4fd105663be2b3d34c5ee6578a99d08ce892dd837ee55335140a55de92',
  'project file': '87962d1aecfa83e0f5734c22c1fe733bd58db352385959ec8af57466772b16f9',
  'report with cover page and photo index': 'a20355837f56b34dc5422fd3c92fb351d35426d32361499ff4ae491b5cf47e6a',
  'report with two per page and marks': '1903accd462f4bab913c41ff324bd20af5c25e19ad766bd5047c5aad51478351',
  'project file with marks': 'eb236a8d66e9aa4183fd4d1b84ce0709dd720e0dc26098c79b8d0561add1d4e0',
};

test('the example\'s reports and project files are written with the same bytes as before', async () => {
  const outputs = await writeOutputs();
  assert.deepEqual(
    Object.fromEntries(outputs.map((o) => [o.label, o.sha256])),
    EXPECTED,
    'run node scripts/byte-identity.mjs <folder> and compare the files with those of the earlier code',
  );
});
