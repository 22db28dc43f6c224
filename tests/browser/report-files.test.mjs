// Reports of real photos, built in Chromium and checked with outside tools: qpdf, poppler,
// ImageMagick's quality estimate and exiftool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm, stat } from 'node:fs/promises';
import path from 'node:path';
import {
  PHOTOS, ALPHA, LOGO, MARKS, SECRET, NAVY, GREEN, GREY,
  makePhotos, openReportPage, tempDir, run, runStatus, imageList, extractImages, colourAt, close,
} from './report-fixtures.mjs';

// Thin strokes lose some saturation to the JPEG's halved colour resolution: judge them by kind.
const YELLOW = (c) => c[0] > 200 && c[1] > 170 && c[2] < c[0] - 100;
const RED = (c) => c[0] > 140 && c[1] < 110 && c[2] < 110 && c[0] - c[1] > 70;
const WHITE = [255, 255, 255];
const BLUE = [32, 64, 192];
const levels = { compact: [960, 72], standard: [1600, 86], high: [2400, 94] };

let dir;
let app;
before(async () => {
  dir = await tempDir();
  await makePhotos(dir);
  app = await openReportPage(dir);
});
after(async () => {
  await app?.close();
  if (!process.env.MERKALO_KEEP_REPORTS) await rm(dir, { recursive: true, force: true });
  else console.log(`reports kept in ${dir}`);
});

const captions = [
  'Riss in der Außenwand, Größe ca. 12 cm – Kosten 1.200 €',
  'Fensterlaibung: markierte Stelle für die Nacharbeit (Maße prüfen)',
  'Straßenseite, Übergang zum Dach; Feuchtigkeit äußerlich sichtbar',
  'Überblick Südfassade',
  'Detail „Anschluss“ ÄÖÜ äöü ß',
  'Großes Foto',
  'Transparentes Bild',
];
const project = { project: 'Sanierung Müller & Söhne', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };

async function build(input, name) {
  const r = await app.page.evaluate(([input, name]) => window.buildReport(input, name), [input, name]);
  assert.equal(r.error, null);
  const file = path.join(dir, name);
  assert.equal(r.length, (await stat(file)).size, 'returned length is the file size');
  return { ...r, file };
}

/** The size a picture gets at a level's edge: reduced, never enlarged, never 0. */
function levelSize(w, h, edge) {
  const s = Math.min(1, edge / Math.max(w, h));
  return [Math.max(1, Math.round(w * s)), Math.max(1, Math.round(h * s))];
}

/** Starts of 48-byte runs of a file spread over it, each varied enough to occur nowhere by chance. */
function distinctRuns(src) {
  const starts = [];
  for (const at of [0.3, 0.5, 0.7, 0.9]) {
    let s = Math.floor(at * (src.length - 48));
    while (s + 48 <= src.length && new Set(src.subarray(s, s + 48)).size < 24) s++;
    if (s + 48 <= src.length) starts.push(s);
  }
  return starts;
}

async function outsideChecks(file, pages) {
  const qpdf = await runStatus('qpdf', ['--check', file]);
  assert.equal(qpdf.code, 0, qpdf.stdout + qpdf.stderr);
  assert.match(qpdf.stdout, /No syntax or stream encoding errors found/);
  const info = await run('pdfinfo', [file]);
  assert.match(info, new RegExp(`^Pages:\\s+${pages}$`, 'm'));
  assert.match(info, /^Page size:\s+595\.276 x 841\.89 pts \(A4\)$/m);
  assert.match(info, /^PDF version:\s+1\.6$/m);
  const render = await runStatus('pdftoppm', ['-png', '-r', '50', file, file.replace(/\.pdf$/, '-page')]);
  assert.equal(render.code, 0);
  assert.equal(render.stderr, '', 'poppler renders without complaint');
}

test('reports of real photos in both page forms and all three qualities', async (t) => {
  const set = [...PHOTOS, ALPHA];
  const sources = await Promise.all(set.map((p) => readFile(path.join(dir, p.name))));
  for (const perPage of [2, 4]) {
    for (const [quality, [edge, jpegQuality]] of Object.entries(levels)) {
      await t.test(`${perPage} per page, ${quality}`, async () => {
        const photos = set.map((p, i) => ({
          name: p.name, type: p.type, caption: captions[i], date: i % 3 ? '2026-12-14' : '', marks: MARKS,
        }));
        const r = await build({ ...project, logo: LOGO.name, photos, perPage, quality }, `r-${perPage}-${quality}.pdf`);
        const pages = Math.ceil(set.length / perPage);
        await outsideChecks(r.file, pages);

        const text = await run('pdftotext', [r.file, '-']);
        const flat = text.replace(/\s+/g, ' ');
        for (const s of [project.project, project.location, project.author, '14.12.2026', 'ohne Aufnahmedatum', 'Foto 07', 'Merkalobilder · 7 Fotos']) {
          assert.ok(flat.includes(s), `text has ${s}`);
        }
        for (const c of captions) assert.ok(flat.includes(c), `caption ${c}`);
        for (let k = 1; k <= pages; k++) assert.ok(flat.includes(`Seite ${k} von ${pages}`));

        // Sizes of the chosen level; the logo first on every page, always the same object.
        const list = await imageList(r.file);
        assert.equal(list.length, set.length + pages);
        let next = 0;
        for (let page = 1; page <= pages; page++) {
          const rows = list.filter((row) => row.page === page);
          assert.deepEqual([rows[0].width, rows[0].height, rows[0].object], [640, 160, 5]);
          for (const row of rows.slice(1)) {
            const p = set[next++];
            assert.deepEqual([row.width, row.height], levelSize(p.w, p.h, edge), p.name);
          }
        }
        for (const row of list) assert.deepEqual([row.color, row.comp, row.bpc, row.enc], ['rgb', 3, 8, 'jpeg']);

        // No byte of the stored files: no EXIF block, not the text written into it, no run of
        // the original bytes.
        const pdf = await readFile(r.file);
        assert.equal(pdf.indexOf('Exif\0\0'), -1);
        assert.equal(pdf.indexOf(SECRET), -1);
        for (const [i, src] of sources.entries()) {
          const starts = distinctRuns(src);
          if (set[i] !== ALPHA) assert.ok(starts.length >= 3, set[i].name);
          for (const start of starts) {
            assert.equal(pdf.indexOf(src.subarray(start, start + 48)), -1, `${set[i].name} bytes at ${start}`);
          }
        }

        const pictures = await extractImages(r.file, dir);
        const photoPictures = pictures.filter((_, i) => !list[i] || list[i].object !== 5);
        // Each JPEG is new, at the level's quality (the logo at its own 94).
        const q = await run('identify', ['-format', '%Q\n', ...pictures.map((p) => p.jpeg)]);
        assert.deepEqual(q.trim().split('\n').map(Number), list.map((row) => (row.object === 5 ? 94 : jpegQuality)));
        const exif = JSON.parse(await run('exiftool', ['-j', '-G1', '-a', ...pictures.map((p) => p.jpeg)]));
        for (const entry of exif) {
          const groups = Object.keys(entry).filter((k) => /^(IFD0|IFD1|ExifIFD|GPS|XMP|IPTC|MakerNotes)/.test(k));
          assert.deepEqual(groups, [], entry.SourceFile);
          assert.ok(!JSON.stringify(entry).includes(SECRET));
        }

        // Upright, and the marks where they were drawn on the upright picture.
        const logo = pictures[0];
        assert.ok(close(colourAt(logo, 0.01, 0.05), WHITE, 6), 'transparent logo ground is white');
        assert.ok(close(colourAt(logo, 0.5, 0.5), [31, 58, 95], 20));
        photoPictures.forEach((img, i) => {
          const p = set[i];
          // Areas averaged over 5 × 5 pixels; mark strokes (2.7 pixels at the least here) sampled on their middle line.
          const at = (fx, fy, ref, tol, what, radius = 2) => {
            const c = colourAt(img, fx, fy, radius);
            assert.ok(typeof ref === 'function' ? ref(c) : close(c, ref, tol), `${p.name} ${quality} ${what}: ${c}`);
          };
          if (p === ALPHA) {
            at(0.2, 0.5, WHITE, 12, 'transparent half');
            at(0.95, 0.5, BLUE, 40, 'opaque half');
          } else {
            at(0.05, 0.05, NAVY, 40, 'navy top left');
            at(0.95, 0.95, GREEN, 40, 'green bottom right');
            at(0.95, 0.05, GREY, 30, 'grey top right');
            at(0.5, 0.5, GREY, 30, 'inside the box');
          }
          at(0.4, 0.5, YELLOW, 0, 'box edge', 0);
          at(0.6, 0.5, YELLOW, 0, 'box edge', 0);
          at(0.5, 0.85, RED, 0, 'arrow shaft', 0);
          at(0.6, 0.2, RED, 0, 'ellipse left', 0);
          at(0.75, 0.1, RED, 0, 'ellipse top', 0);
        });
      });
    }
  }
});

test('image sizes: reduced to the level, never enlarged, never 0 pixels; unknown options fall back', async () => {
  const convert = '/usr/bin/convert';
  await run(convert, ['-size', '4000x3000', 'xc:#8090a0', '-quality', '80', path.join(dir, 'huge.jpg')]);
  await run(convert, ['-size', '3000x1', 'xc:#806040', path.join(dir, 'line.png')]);
  await run(convert, ['-size', '500x400', 'xc:#406080', path.join(dir, 'small.jpg')]);
  // 297 × 960 / 1408 is exactly 202.5, which rounds up to 203.
  await run(convert, ['-size', '1408x297', 'xc:#608040', path.join(dir, 'half.png')]);
  const photos = [
    { name: 'huge.jpg', type: 'image/jpeg' },
    { name: 'line.png', type: 'image/png' },
    { name: 'small.jpg', type: 'image/jpeg' },
    { name: 'half.png', type: 'image/png' },
  ];
  const cases = [
    // quality, perPage, sizes, pages
    ['compact', 4, [[960, 720], [960, 1], [500, 400], [960, 203]], 1],
    ['high', 2, [[2400, 1800], [2400, 1], [500, 400], [1408, 297]], 2],
    ['beste', 3, [[1600, 1200], [1600, 1], [500, 400], [1408, 297]], 2],
    [undefined, undefined, [[1600, 1200], [1600, 1], [500, 400], [1408, 297]], 2],
  ];
  for (const [quality, perPage, sizes, pages] of cases) {
    const r = await build({ photos, quality, perPage }, `sizes-${quality}.pdf`);
    await outsideChecks(r.file, pages);
    const list = await imageList(r.file);
    assert.deepEqual(list.map((row) => [row.width, row.height]), sizes, String(quality));
    const text = (await run('pdftotext', [r.file, '-'])).replace(/\s+/g, ' ');
    assert.ok(text.includes('DOKUMENTATION') && text.includes(`Seite 1 von ${pages}`));
  }
});
