import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportSize, qualityLevels, logoLevel, mailLevels, createPDF, MAIL_LIMIT } from '../../src/app/formats/pdf/report.js';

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

/**
 * A renderer that makes stand-in JPEGs of the sizes `size(level edge, decode edge)` gives, as an
 * engine does whose images depend on the size a photo was decoded at.
 */
function sizedRenderer(size) {
  const asked = [];
  return {
    asked,
    atOnce: 1,
    async images({ levels, decodeEdge }) {
      asked.push({ levels: levels.map((l) => l.edge) });
      const at = decodeEdge ?? Math.max(...levels.map((l) => l.edge));
      return levels.map((l) => ({ jpeg: new Uint8Array(size(l.edge, at)), ...reportSize(4000, 3000, l.edge) }));
    },
  };
}

test('"email": the largest level whose whole file fits, written with the sizes measured', async () => {
  const photos = Array.from({ length: 10 }, () => ({ blob: new Blob([]), marks: [], caption: '', date: '' }));
  const kB = 1000;
  // Bytes per photo at 2400, 1600, 960, 800 and 640 px, decoded at 2400 px; decoded smaller,
  // a picture keeps more of its grain and takes 5 % more.
  for (const { name, sizes, edge, fits } of [
    { name: 'all at the largest level', sizes: [990 * kB, 500 * kB, 300 * kB, 200 * kB, 100 * kB], edge: 2400, fits: true },
    { name: 'only 800 px fits', sizes: [3000 * kB, 2000 * kB, 1100 * kB, 990 * kB, 600 * kB], edge: 800, fits: true },
    { name: 'only 640 px fits', sizes: [3000 * kB, 2000 * kB, 1100 * kB, 1050 * kB, 990 * kB], edge: 640, fits: true },
    { name: 'not even 640 px fits', sizes: [3000 * kB, 2000 * kB, 1100 * kB, 1050 * kB, 1010 * kB], edge: 640, fits: false },
  ]) {
    const byEdge = new Map(mailLevels.map((l, i) => [l.edge, sizes[i]]));
    const renderer = sizedRenderer((levelEdge, decodeEdge) => Math.round(byEdge.get(levelEdge) * (decodeEdge < 2400 ? 1.05 : 1)));
    let sent = 0;
    const length = await createPDF({ photos, quality: 'email', perPage: 2 }, (b) => { sent += b.length; }, undefined, renderer);
    assert.equal(length, sent, name);
    assert.equal(length <= MAIL_LIMIT, fits, `${name}: ${length} bytes`);
    // Measured once at every level, then written at one.
    assert.deepEqual(renderer.asked.map((a) => a.levels), [...photos.map(() => mailLevels.map((l) => l.edge)), ...photos.map(() => [edge])], name);
  }
});
