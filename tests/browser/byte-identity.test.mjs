// The example project's reports and the project files saved from it, compared byte for byte with
// what the code wrote before the one-home-per-concern rework (scripts/byte-identity.mjs). A
// difference means a change that was meant to change nothing changed what a user keeps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeOutputs } from '../../scripts/byte-identity.mjs';

const EXPECTED = {
  report: 'f537dd4fd105663be2b3d34c5ee6578a99d08ce892dd837ee55335140a55de92',
  'project file': '87962d1aecfa83e0f5734c22c1fe733bd58db352385959ec8af57466772b16f9',
  'report with cover page and photo index': '8ae72afb8695ca34d634658abda57cfeb01eefa55b5cb766690aef4e29be71bb',
  'report with two per page and marks': 'd9e51e30eea169ad1df7b73b00ccba03892c486e55318c10ec157cac269c91d7',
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
