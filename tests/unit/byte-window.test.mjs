// The windowed reader every container walk shares: its two ways of reading (waiting and not
// waiting) must hand out the same bytes and count requests alike, or the read bound would
// depend on where a window happens to end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { byteWindow } from '../../src/app/media/image-meta/index.js';

/** Reads `at`+`n` by peek where the window holds it, else by part, as the walks do. */
async function peekOrPart(window, at, n) {
  const held = window.peek(at, n);
  if (held === null) return window.part(at, n);
  return held?.subarray(at - window.start, at - window.start + n);
}

test('peek and part yield the same bytes and share one bound on requests', async () => {
  const data = Uint8Array.from({ length: 1000 }, (_, i) => (i * 13) & 0xff);
  // Forward steps, a step back, steps across window ends, requests beyond the data.
  const requests = [[0, 4], [2, 4], [6, 8], [60, 8], [63, 4], [30, 4], [996, 4], [997, 4], [999, 2], [400, 100], [401, 1]];
  const cases = [
    { window: 1, cap: 1000 },
    { window: 64, cap: 1000 },
    { window: 64, cap: 5 },
    { window: 73728, cap: 3 },
  ];
  for (const { window: size, cap } of cases) {
    for (const source of [data, new Blob([data])]) {
      const byPart = byteWindow(source, size, cap);
      const mixed = byteWindow(source, size, cap);
      for (const [i, [at, n]] of requests.entries()) {
        const want = await byPart.part(at, n);
        assert.deepEqual(await peekOrPart(mixed, at, n), want, `window ${size}, bound ${cap}, request ${i}`);
        if (i < cap && at + n <= data.length) assert.deepEqual(want, data.subarray(at, at + n));
      }
    }
  }
});
