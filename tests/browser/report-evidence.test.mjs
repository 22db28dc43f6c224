// Reports with cover page and photo index, checked from outside: qpdf for the structure and the
// outline, pdfinfo for the document information, pdftotext for the index with its fingerprints,
// which must be the start of what sha256sum says of each photo's bytes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, copyFile, readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openReportPage, tempDir, run, runStatus } from './report-fixtures.mjs';

const fixtures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../fixtures/report-v2');

let dir;
let app;
before(async () => {
  dir = await tempDir();
  for (const name of await readdir(fixtures)) {
    if (!name.endsWith('.pdf')) await copyFile(path.join(fixtures, name), path.join(dir, name));
  }
  app = await openReportPage(dir);
});
after(async () => {
  await app?.close();
  await rm(dir, { recursive: true, force: true });
});

// a.jpg carries 2026:12:03 08:15:42, c.jpg 2026:12:14 17:05:00; b.png no date.
const PHOTOS = [
  { name: 'a.jpg', type: 'image/jpeg', date: '2026-12-03', caption: 'Riss (Außenwand) \\ Nordseite, Größe ca. 12 cm – Kosten 1.200 € und weitere Angaben, die nicht in eine Zeile passen', origin: 'IMG_0001.JPG' },
  { name: 'b.png', type: 'image/png', date: '', caption: '', origin: '' },
  { name: 'c.jpg', type: 'image/jpeg', date: '2026-12-14', caption: 'Fensterlaibung', origin: 'Fassade Süd (2).jpg' },
  { name: 'c.jpg', type: 'image/jpeg', date: '2026-12-20', caption: 'Datum aus der Projektdatei', origin: 'kopie.jpg' },
  { name: 'a.jpg', type: 'image/jpeg', date: '2026-12-03', caption: 'Detail „Anschluss“', origin: 'x'.repeat(80) + '.jpg' },
];
const PROJECT = { project: 'Sanierung (Müller) & Söhne \\ Nord', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
const CREATED = '2026-12-19T04:12:30Z';

async function build(options, name) {
  const input = { ...PROJECT, logo: 'logo.png', perPage: 2, quality: 'compact', photos: PHOTOS, created: CREATED, ...options };
  const r = await app.page.evaluate(([input, name]) => window.buildReport(input, name), [input, name]);
  assert.equal(r.error, null);
  return path.join(dir, name);
}

const sha256 = async (file) => (await run('sha256sum', [file])).split(' ')[0];
const pageText = (file, n) => run('pdftotext', ['-layout', '-f', String(n), '-l', String(n), file, '-']);

// Photo pages: 3 at two per page. The cover comes first, the index last.
const CASES = [
  { label: 'cover and index', options: { cover: true, index: true }, pages: 5, first: 2, titles: ['Deckblatt', 'photos', 'Fotoverzeichnis'] },
  { label: 'cover only', options: { cover: true }, pages: 4, first: 2, titles: ['Deckblatt', 'photos'] },
  { label: 'index only', options: { index: true }, pages: 4, first: 1, titles: ['photos', 'Fotoverzeichnis'] },
];

test('outline, document information and page numbers of reports with cover page or photo index', async () => {
  for (const c of CASES) {
    const file = await build(c.options, `${c.label.replaceAll(' ', '-')}.pdf`);
    const check = await runStatus('qpdf', ['--check', file]);
    assert.equal(check.code, 0, `${c.label}: ${check.stdout}${check.stderr}`);
    const info = await run('pdfinfo', ['-isodates', file]);
    assert.match(info, new RegExp(`^Pages:\\s+${c.pages}$`, 'm'), c.label);
    assert.match(info, /^Title:\s+Sanierung \(Müller\) & Söhne \\ Nord$/m, c.label);
    assert.match(info, /^Author:\s+Jörg Weiß$/m, c.label);
    assert.match(info, /^Creator:\s+MerkaloBilder 1\.0\.0$/m, c.label);
    assert.match(info, /^CreationDate:\s+2026-12-19T04:12:30(Z|[+-]\d\d:\d\d)$/m, c.label);
    assert.doesNotMatch(info, /^(Producer|Subject|Keywords):/m, `${c.label}: nothing else`);

    const { outlines } = JSON.parse(await run('qpdf', ['--json', '--json-key=outlines', file]));
    const want = c.titles.flatMap((t) => {
      if (t === 'Deckblatt') return [{ title: t, page: 1 }];
      if (t === 'Fotoverzeichnis') return [{ title: t, page: c.pages }];
      return PHOTOS.map((p, i) => ({ title: i === 0 ? null : `Foto 0${i + 1}${p.caption ? ` – ${p.caption}` : ''}`, page: c.first + Math.floor(i / 2) }));
    });
    assert.equal(outlines.length, want.length, c.label);
    for (const [i, w] of want.entries()) {
      assert.equal(outlines[i].destpageposfrom1, w.page, `${c.label}: entry ${i} points at its page`);
      if (w.title) assert.equal(outlines[i].title, w.title, c.label);
    }
    // A long caption is shortened to one line of the outline.
    const long = outlines.find((o) => o.title.startsWith('Foto 01'));
    assert.match(long.title, /^Foto 01 – Riss \(Außenwand\) \\ Nordseite, .*…$/, c.label);

    for (let k = 1; k <= c.pages; k++) assert.match(await pageText(file, k), new RegExp(`Seite ${k} von ${c.pages}`), `${c.label}: page ${k}`);
  }
});

test('the cover page shows the project, the photos and the span of their capture dates', async () => {
  const file = await build({ cover: true }, 'cover.pdf');
  const text = (await pageText(file, 1)).replace(/\s+/g, ' ');
  for (const s of ['MERKALOBILDER', 'Köln-Süd', 'Jörg Weiß', '14.12.2026', '5 Fotos', 'Aufnahmen vom 3.–20.12.2026 (1 Foto ohne Aufnahmedatum)']) {
    assert.ok(text.includes(s), `${s} on the cover: ${text}`);
  }
  assert.match(text, /Bericht erstellt am 19\.12\.2026, \d\d:\d\d Uhr/);
});

test('the photo index gives dates, times, file names and the start of each photo\'s sha256sum', async () => {
  const file = await build({ index: true }, 'index.pdf');
  const text = await pageText(file, 4);
  const rows = text.split('\n');
  for (const head of ['Nr.', 'Bildunterschrift', 'Aufgenommen', 'Datei', 'SHA-256']) assert.ok(text.includes(head), head);
  const prints = [...text.matchAll(/\b[0-9a-f]{16}\b/g)].map((m) => m[0]);
  const want = await Promise.all(PHOTOS.map(async (p) => (await sha256(path.join(dir, p.name))).slice(0, 16)));
  assert.deepEqual(prints, want);
  const row = (n) => rows.findIndex((l) => l.trimStart().startsWith(n));
  const lines = (n) => rows.slice(row(n), row(n) + 2).join('\n');
  assert.match(lines('01'), /03\.12\.2026[\s\S]*08:15:42 Uhr/);
  assert.match(lines('01'), /IMG_0001\.JPG/);
  assert.match(lines('02'), /Kein Datum/);
  assert.match(lines('02'), /–/, 'an unknown name shows a dash');
  assert.match(lines('03'), /14\.12\.2026[\s\S]*17:05:00 Uhr/);
  assert.match(lines('03'), /Fassade Süd \(2\)\.jpg/);
  // A stored date that is not the date in the bytes gets no time from them.
  assert.match(lines('04'), /20\.12\.2026/);
  assert.doesNotMatch(lines('04'), /Uhr/);
  assert.match(lines('05'), /x+…/, 'a long file name is shortened');
  const flat = text.replace(/\s+/g, ' ');
  assert.ok(flat.includes('„sha256sum“'), 'the sentence on checking');
  // Courier for the fingerprints, and only in reports with an index.
  assert.match(await run('pdffonts', [file]), /^Courier\s/m);
  assert.doesNotMatch(await run('pdffonts', [await build({ cover: true }, 'no-index.pdf')]), /Courier/);
});

test('the index runs over as many pages as it needs, and every page counts', async () => {
  const photos = Array.from({ length: 61 }, (_, i) => ({ ...PHOTOS[i % 3], caption: `Foto ${i + 1}` }));
  const file = await build({ cover: true, index: true, perPage: 4, photos }, 'long.pdf');
  const info = await run('pdfinfo', [file]);
  const pages = Number(/^Pages:\s+(\d+)$/m.exec(info)[1]);
  const photoPages = Math.ceil(61 / 4);
  const indexPages = pages - 1 - photoPages;
  assert.ok(indexPages >= 2, `${indexPages} index pages`);
  let rows = 0;
  for (let k = pages - indexPages + 1; k <= pages; k++) {
    const text = await pageText(file, k);
    assert.match(text, new RegExp(`Seite ${k} von ${pages}`));
    rows += [...text.matchAll(/\b[0-9a-f]{16}\b/g)].length;
  }
  assert.equal(rows, 61, 'every photo in the index once');
  const { outlines } = JSON.parse(await run('qpdf', ['--json', '--json-key=outlines', file]));
  assert.equal(outlines.at(-1).destpageposfrom1, pages - indexPages + 1, 'the index entry points at its first page');
  assert.equal(outlines[61].destpageposfrom1, 1 + photoPages, 'the last photo on the last photo page');
});

/** Builds, in the page, `count` photos of random grain (the hardest case for JPEG) and a report of them. */
async function grainReport(count, w, h, name) {
  return app.page.evaluate(async ([count, w, h, name]) => {
    const c = new OffscreenCanvas(w, h);
    const ctx = /** @type {OffscreenCanvasRenderingContext2D} */ (c.getContext('2d'));
    const img = ctx.createImageData(w, h);
    let s = 7;
    for (let i = 0; i < img.data.length; i++) {
      s = (s * 1103515245 + 12345) >>> 0;
      img.data[i] = i % 4 === 3 ? 255 : s >>> 24;
    }
    ctx.putImageData(img, 0, 0);
    const blob = await c.convertToBlob({ type: 'image/jpeg', quality: 0.95 });
    const photos = Array.from({ length: count }, () => ({ blob, marks: [], caption: '', date: '' }));
    const chunks = [];
    const progress = [];
    const length = await window.pdf.createPDF({ photos, quality: 'email', perPage: 2 }, (b) => chunks.push(b), (i, n) => progress.push([i, n]));
    await fetch(`/out?name=${name}`, { method: 'POST', body: new Blob(chunks) });
    return { length, progress };
  }, [count, w, h, name]);
}

test('"E-Mail": the largest level whose whole file stays within 10,000,000 bytes, by measured sizes', async () => {
  // One grain photo of 3000 × 2000 takes about 3.2 MB at "high" and 0.9 MB at "standard".
  for (const [count, edge] of [[3, 2400], [4, 1600]]) {
    const name = `mail-${count}.pdf`;
    const { length, progress } = await grainReport(count, 3000, 2000, name);
    const file = path.join(dir, name);
    assert.ok(length <= 10000000, `${count} photos: ${length} bytes`);
    const widths = (await run('pdfimages', ['-list', file])).trim().split('\n').slice(2).map((l) => Number(l.trim().split(/\s+/)[3]));
    assert.deepEqual(widths, Array(count).fill(edge), `${count} photos at ${edge} pixels`);
    // The measuring counts as the first half of the progress.
    assert.deepEqual(progress.map(([i]) => i), [...Array(2 * count + 1).keys()]);
    assert.ok(progress.every(([, n]) => n === 2 * count));
    if (count === 3) {
      // At "high" a fourth photo would have crossed the limit: the choice was close.
      assert.ok(length > 9000000, `${length} bytes`);
    }
  }
});
