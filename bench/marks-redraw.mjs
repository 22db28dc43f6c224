// Benchmark: the marking editor's redraw on pointer movement with 150 marks of every kind
// (arrows, ellipses, rectangles, numbers, labels, 200-point freehand lines, redactions) on a
// 1920 × 1440 picture, in headless Chromium. Prints the time per redraw while a freehand line is
// drawn, and the time to draw all finished marks again (once per finished or undone mark).
import { openApp } from '../tests/browser/lib/browser.mjs';
import { loadPictures, openOn, at } from '../tests/browser/editor-fixtures.mjs';

const MOVES = 300;
const app = await openApp();
try {
  const { page } = app;
  const wave = Array.from({ length: 200 }, (_, i) => [i / 199, 0.5 + 0.3 * Math.sin(i / 9)]).flat();
  const kinds = [
    (i) => ({ type: 'arrow', color: 'red', x1: 0.1, y1: (i % 50) / 50, x2: 0.4, y2: 0.5 }),
    (i) => ({ type: 'ellipse', color: 'yellow', x1: 0.2, y1: 0.2, x2: 0.3 + (i % 7) / 20, y2: 0.6 }),
    (i) => ({ type: 'rect', color: 'red', x1: 0.5, y1: 0.1, x2: 0.6 + (i % 5) / 20, y2: 0.4 }),
    (i) => ({ type: 'number', color: 'red', x1: (i % 10) / 10, y1: 0.8, x2: 0.5, y2: 0.5 }),
    (i) => ({ type: 'label', color: 'yellow', x1: (i % 6) / 6, y1: 0.3, x2: 0.5, y2: 0.9, text: `Riss Nr. ${i} – Feuchte` }),
    () => ({ type: 'freehand', color: 'red', points: wave }),
    (i) => ({ type: 'redact', x1: 0.9, y1: (i % 9) / 10, x2: 0.95, y2: (i % 9) / 10 + 0.05 }),
  ];
  const marks = Array.from({ length: 150 }, (_, i) => kinds[i % kinds.length](i));
  await loadPictures(page, [[1920, 1440]], [marks]);
  await openOn(page, 0);
  await page.evaluate(() => document.querySelector('#editor input[value="freehand"]').click());
  await page.mouse.move(...(await at(page, 0.1, 0.1)));
  await page.mouse.down();
  const figures = await page.evaluate(async (moves) => {
    const { renderEditor, editorState } = await import('./app.js');
    const times = [];
    for (let i = 0; i < moves; i += 1) {
      editorState.cursor = { x: 0.1 + (0.8 * i) / moves, y: 0.5 };
      const t = performance.now();
      renderEditor();
      // The drawing is only done once the pixels are read back.
      document.getElementById('drawing').getContext('2d').getImageData(0, 0, 1, 1);
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    // A finished or undone mark draws the whole list once again.
    const again = [];
    for (let i = 0; i < 10; i += 1) {
      const last = editorState.marks.pop();
      editorState.marks.push(last);
      editorState.marks[editorState.marks.length - 1] = { ...last };
      const t = performance.now();
      renderEditor();
      document.getElementById('drawing').getContext('2d').getImageData(0, 0, 1, 1);
      again.push(performance.now() - t);
    }
    again.sort((a, b) => a - b);
    return { median: times[times.length >> 1], p95: times[Math.floor(times.length * 0.95)], marks: editorState.marks.length, again: again[5] };
  }, MOVES);
  await page.mouse.up();
  console.log(`whole list drawn again after a mark is finished or undone: median ${figures.again.toFixed(1)} ms`);
  console.log(`redraw with ${figures.marks} mixed marks on 1920 × 1440: median ${figures.median.toFixed(2)} ms, 95th percentile ${figures.p95.toFixed(2)} ms (${MOVES} redraws)`);
} finally {
  await app.close();
}
