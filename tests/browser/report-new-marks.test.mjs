// The new marks in the report's pixels: number, label and freehand line where the editor draws
// them, and nothing of a patterned photo left under a redaction at any quality.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import path from 'node:path';
import { openReportPage, tempDir, extractImages, colourAt, close } from './report-fixtures.mjs';

let app;
let dir;
before(async () => {
  dir = await tempDir();
  app = await openReportPage(dir);
});
after(async () => {
  await app?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
});

const RED = [230, 39, 40];
const REDACT = { type: 'redact', x1: 0.1, y1: 0.15, x2: 0.45, y2: 0.55 };
const MARKS = [
  { type: 'number', color: 'red', x1: 0.7, y1: 0.3, x2: 0.7, y2: 0.3 },
  { type: 'label', color: 'yellow', x1: 0.65, y1: 0.82, x2: 0.65, y2: 0.82, text: 'Feuchte' },
  { type: 'freehand', color: 'red', points: [0.5, 0.65, 0.7, 0.65, 0.9, 0.65] },
  // A number under the redaction must not show either.
  { type: 'number', color: 'yellow', x1: 0.3, y1: 0.3, x2: 0.3, y2: 0.3 },
  REDACT,
];

test('marks in the report image, and only black under "Schwärzen" at every quality', async () => {
  for (const quality of ['compact', 'standard', 'high']) {
    const result = await app.page.evaluate(async ({ marks, quality }) => {
      // Bright blocks of changing colour: any trace of them would show in the black.
      const c = new OffscreenCanvas(1600, 1200);
      const g = c.getContext('2d');
      for (let y = 0; y < 1200; y += 8) {
        for (let x = 0; x < 1600; x += 8) {
          g.fillStyle = `rgb(${(x * 7) % 256}, ${(y * 5) % 256}, ${((x + y) * 3) % 256})`;
          g.fillRect(x, y, 8, 8);
        }
      }
      const blob = await c.convertToBlob({ type: 'image/png' });
      const bytes = [...new Uint8Array(await blob.arrayBuffer())];
      // @ts-ignore
      return window.buildReport({ quality, perPage: 2, photos: [{ bytes, type: 'image/png', marks }] }, `${quality}.pdf`);
    }, { marks: MARKS, quality });
    assert.equal(result.error, null, quality);

    const pictures = await extractImages(path.join(dir, `${quality}.pdf`), dir);
    assert.equal(pictures.length, 1);
    const img = pictures[0];
    const stroke = Math.max(0.7, 0.009 * Math.min(img.width, img.height));

    // Every pixel well inside the redaction is black; the 16-pixel JPEG blocks at its edge, which
    // also hold what lies visibly beside it, aside.
    const margin = 16;
    let worst = 0;
    for (let y = Math.ceil(REDACT.y1 * img.height) + margin; y < Math.floor(REDACT.y2 * img.height) - margin; y++) {
      for (let x = Math.ceil(REDACT.x1 * img.width) + margin; x < Math.floor(REDACT.x2 * img.width) - margin; x++) {
        const i = 3 * (y * img.width + x);
        worst = Math.max(worst, img.data[i], img.data[i + 1], img.data[i + 2]);
      }
    }
    assert.ok(worst <= 6, `${quality}: brightest pixel under the redaction ${worst}`);

    // The number's circle beside its figure, the label's box above its text, the line.
    const r = 3.4 * stroke;
    const inCircle = colourAt(img, 0.7 + (0.75 * r) / img.width, 0.3, 1);
    assert.ok(close(inCircle, RED, 60), `${quality}: circle red, got ${inCircle}`);
    const inBox = colourAt(img, 0.65, 0.82 - (0.68 * 3.8 * stroke) / img.height, 1);
    assert.ok(close(inBox, [245, 245, 245], 35), `${quality}: label box light, got ${inBox}`);
    const onLine = colourAt(img, 0.8, 0.65, 1);
    assert.ok(close(onLine, RED, 60), `${quality}: freehand line red, got ${onLine}`);
  }
});

test('a turned photo is turned in the report, its marks where the editor shows them', async () => {
  const result = await app.page.evaluate(async () => {
    // Left half green, right half blue: turned right, green is on top.
    const c = new OffscreenCanvas(800, 600);
    const g = c.getContext('2d');
    g.fillStyle = '#20a040';
    g.fillRect(0, 0, 400, 600);
    g.fillStyle = '#2040c0';
    g.fillRect(400, 0, 400, 600);
    const blob = await c.convertToBlob({ type: 'image/png' });
    const marks = [{ type: 'redact', x1: 0.6, y1: 0.8, x2: 0.9, y2: 0.95 }];
    const chunks = [];
    // @ts-ignore
    await window.pdf.createPDF({ quality: 'standard', photos: [{ blob, caption: '', date: '', marks, turn: 1 }] }, (b) => { chunks.push(b); });
    await fetch('/out?name=turned.pdf', { method: 'POST', body: new Blob(chunks) });
    return chunks.length;
  });
  assert.ok(result > 0);
  const [img] = await extractImages(path.join(dir, 'turned.pdf'), dir);
  assert.deepEqual([img.width, img.height], [600, 800]);
  assert.ok(close(colourAt(img, 0.5, 0.2), [32, 160, 64]), 'green on top');
  assert.ok(close(colourAt(img, 0.3, 0.8), [32, 64, 192]), 'blue below');
  assert.ok(close(colourAt(img, 0.75, 0.875), [0, 0, 0], 8), 'the redaction where it was drawn');
});
