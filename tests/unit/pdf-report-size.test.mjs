import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportSize, qualityLevels, logoLevel } from '../../src/pdf/report.js';

test('report image size: reduced to the edge, never enlarged, never 0, exact halves round up', () => {
  const { compact, high } = qualityLevels;
  for (const [width, height, edge, expected] of [
    [4000, 3000, compact.edge, { w: 960, h: 720 }],
    [500, 400, high.edge, { w: 500, h: 400 }],
    [3000, 1, compact.edge, { w: 960, h: 1 }],
    [1, 16384, compact.edge, { w: 1, h: 960 }],
    [960, 960, compact.edge, { w: 960, h: 960 }],
    // 297 × 960 / 1408 is exactly 202.5; a rounded scale factor gives 202.49999999999997.
    [1408, 297, compact.edge, { w: 960, h: 203 }],
    [11, 1408, compact.edge, { w: 8, h: 960 }],
    [640, 160, logoLevel.edge, { w: 640, h: 160 }],
    [1601, 801, 1600, { w: 1600, h: 800 }],
  ]) {
    assert.deepEqual(reportSize(width, height, edge), expected, `${width} × ${height} at ${edge}`);
  }
});
