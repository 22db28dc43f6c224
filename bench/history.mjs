// What the undo history of a 500-photo project costs: memory held by 300 steps of captions,
// moves, removals and marks, and the time per step and per undo. Photo bytes are shared.
import { createProject } from '../src/app/model/model.js';
import { HISTORY_LIMIT } from '../src/app/model/history.js';

const PHOTOS = 500;
const MARK = { type: 'arrow', color: 'red', x1: 0.1, y1: 0.1, x2: 0.6, y2: 0.6 };

const heap = () => {
  globalThis.gc?.();
  return process.memoryUsage();
};

const project = createProject();
const photos = Array.from({ length: PHOTOS }, (_, i) => ({
  blob: new Blob([new Uint8Array(256 * 1024)], { type: 'image/jpeg' }),
  thumb: new Blob([new Uint8Array(16 * 1024)], { type: 'image/webp' }),
  date: '2026-12-14',
  caption: `Foto ${i + 1}`,
  marks: [],
  turn: 0,
}));
project.replace({ project: 'Haus', location: 'Ort', date: '', author: '', perPage: 4, quality: 'standard' }, photos, null, false);

const before = heap();
const steps = HISTORY_LIMIT * 2;
let started = performance.now();
for (let i = 0; i < steps; i += 1) {
  const item = project.photos[(i * 37) % project.photos.length];
  switch (i % 4) {
    case 0: project.setCaption(item, `Riss in der Wand über Fenster ${i}, Breite etwa 2 mm`); break;
    case 1: project.move(item, (i * 11) % project.photos.length); break;
    case 2: project.setMarks(item, Array(5).fill(MARK)); break;
    default: project.remove(item);
  }
}
const perStep = (performance.now() - started) / steps;
const after = heap();
started = performance.now();
let undone = 0;
while (project.undo()) undone += 1;
const perUndo = (performance.now() - started) / undone;

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`photos: ${PHOTOS} (${kib(256 * 1024 * PHOTOS)} photo bytes), steps recorded: ${steps}, kept: ${undone}`);
console.log(`heap held by the history: ${kib(after.heapUsed - before.heapUsed)}${globalThis.gc ? '' : ' (run with --expose-gc for a steadier figure)'}`);
console.log(`array buffers added: ${kib(after.arrayBuffers - before.arrayBuffers)}`);
console.log(`time per step: ${(perStep * 1000).toFixed(1)} µs, per undo: ${(perUndo * 1000).toFixed(1)} µs`);
