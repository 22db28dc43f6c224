// Writes tests/fixtures/files/project-v2.merkalobilder with the project writer as it is: a
// project that uses only what version 2 holds. Tests compare today's writer output with it, so
// it is made once and kept; run again only on purpose.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { prepareManifest, writeProject } from '../src/app/formats/project-file/writer.js';
import { plainPng } from '../tests/fixtures/large-files.mjs';

const target = fileURLToPath(new URL('../tests/fixtures/files/project-v2.merkalobilder', import.meta.url));
const png = (w, h, rgb) => new Blob([plainPng(w, h, rgb)], { type: 'image/png' });
const mark = (type, color, x1, y1, x2, y2) => ({ type, color, x1, y1, x2, y2 });

const photos = [
  {
    blob: png(24, 16, [200, 60, 40]),
    caption: 'Riss über der Tür\nÄußerst dringend – 12 €',
    date: '2026-03-01',
    marks: [mark('arrow', 'red', 0.1, 0.2, 0.6, 0.5), mark('ellipse', 'yellow', 0.3, 0.3, 0.9, 0.8)],
  },
  { blob: png(16, 24, [40, 90, 160]), caption: '', date: '', marks: [mark('rect', 'red', 0.8, 0.9, 0.125, 0.25)] },
  { blob: png(20, 20, [230, 230, 220]), caption: 'Ohne Markierung', date: '2025-12-31', marks: [] },
];
const prepared = prepareManifest({
  header: { project: 'Wohnhaus Bergstraße', location: 'Köln, Ölgasse 3', date: '2026-12-14', author: 'Jörg Müller' },
  logo: { blob: png(8, 8, [20, 20, 20]) },
  options: { perPage: 2, quality: 'high' },
  photos: /** @type {any} */ (photos),
});
const parts = [];
await writeProject(prepared, (bytes) => { parts.push(Buffer.from(bytes)); });
writeFileSync(target, Buffer.concat(parts));
console.log(`${target}: ${Buffer.concat(parts).length} bytes`);
