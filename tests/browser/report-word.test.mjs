// The report as a Word file, built in Chromium and read only by outside readers: unzip,
// python-docx, exiftool, ImageMagick, LibreOffice and poppler.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile, readdir, rm, stat, writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { PHOTOS, LOGO, MARKS, SECRET, makePhotos, tempDir, run, runStatus, readPpm } from './report-fixtures.mjs';
import { openWordPage, readWord, convertWithLibreOffice, pageCount, inParallel } from './word-fixtures.mjs';

let dir;
let app;
before(async () => {
  dir = await tempDir();
  await makePhotos(dir);
  app = await openWordPage(dir);
});
after(async () => {
  await app?.close();
  if (!process.env.MERKALO_KEEP_REPORTS) await rm(dir, { recursive: true, force: true });
  else console.log(`reports kept in ${dir}`);
});

const project = { project: 'Sanierung Müller & Söhne', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
const captions = [
  'Riss in der Außenwand, Größe ca. 12 cm – Kosten 1.200 €',
  'Fensterlaibung: markierte Stelle für die Nacharbeit (Maße prüfen)',
  'Straßenseite, Übergang zum Dach; Feuchtigkeit äußerlich sichtbar',
  'Überblick Südfassade',
  'Detail „Anschluss“ ÄÖÜ äöü ß',
];
// Blacked out on the first photo, away from the other marks.
const REDACTION = { type: 'redact', x1: 0.05, y1: 0.4, x2: 0.3, y2: 0.7 };

async function buildBoth(input, name) {
  const pdf = await app.page.evaluate(([i, n]) => window.buildReport(i, n), [input, `${name}.pdf`]);
  assert.equal(pdf.error, null);
  const word = await app.page.evaluate(([i, n]) => window.buildWord(i, n), [input, `${name}.docx`]);
  assert.equal(word.error, null);
  const docx = path.join(dir, `${name}.docx`);
  assert.equal(word.length, (await stat(docx)).size, 'returned length is the file size');
  return { pdf: path.join(dir, `${name}.pdf`), docx, word };
}

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

test('the Word file is sound, and python-docx finds every picture inline, the captions in order, the header and the page fields', async () => {
  const photos = PHOTOS.slice(0, 5).map((p, i) => ({
    name: p.name, type: p.type, caption: captions[i], date: '2026-12-1' + i, marks: i === 0 ? [...MARKS, REDACTION] : MARKS,
  }));
  const input = { ...project, photos, logo: LOGO.name, perPage: 4, quality: 'compact', cover: true, index: true, created: '2026-12-19T04:12:00Z' };
  const { pdf, docx, word } = await buildBoth(input, 'rich');
  assert.deepEqual(word.progress.at(-1), [5, 5]);

  const zip = await runStatus('unzip', ['-t', docx]);
  assert.equal(zip.code, 0, zip.stdout + zip.stderr);

  const read = await readWord(docx);
  assert.equal(read.inlineShapes, photos.length + 1, 'one inline picture per photo in the body, and the cover\'s logo');
  assert.equal(read.floating, 0, 'nothing floats over a picture');
  assert.equal(read.headerPictures.length, 1, 'the logo in the header');
  // The cover's logo and the header's are one stored picture; each photo has its own.
  const photoParts = read.pictures.filter((p) => p !== read.headerPictures[0]);
  assert.equal(photoParts.length, photos.length);
  assert.equal(new Set(photoParts).size, photos.length, 'each photo is its own picture');

  // The captions in page order, first on the photo pages, then in the index.
  const text = read.paragraphs.join('\n');
  let at = -1;
  for (const caption of [...captions, ...captions]) {
    const next = text.indexOf(caption, at + 1);
    assert.ok(next > at, `caption in order: ${caption}`);
    at = next;
  }
  assert.ok(text.includes('Foto 05') && text.includes('Fotoverzeichnis') && text.includes('Bericht erstellt am'));
  assert.ok(read.header.join(' ').includes(project.project), 'the project name in the header');
  assert.ok(read.header.join(' ').includes(project.author) && read.header.join(' ').includes('14.12.2026'));
  assert.deepEqual(read.footerFields.filter((f) => /^(PAGE|NUMPAGES)\b/.test(f)).map((f) => f.split(/\s/)[0]), ['PAGE', 'NUMPAGES']);
  assert.ok(read.footerFieldChars.includes('begin') && read.footerFieldChars.includes('end'));
  assert.match(read.footer.join(' '), /Seite .*von/);
  assert.ok(read.footer.join(' ').includes('5 Fotos'));
  assert.deepEqual([Math.round(read.page.width), Math.round(read.page.height)], [595, 842], 'A4 portrait');
  assert.deepEqual([read.page.left, read.page.right], [32, 32]);
  assert.ok(read.fonts.includes('Helvetica') && read.fonts.includes('Courier'), read.fonts.join());
  assert.equal(read.core.title, project.project);
  assert.equal(read.core.author, project.author);
  assert.match(read.core.created, /^2026-12-19T04:12:00/, 'created when the report was made (UTC)');
  const appXml = await run('unzip', ['-p', docx, 'docProps/app.xml']);
  assert.match(appXml, /<Application>MerkaloBilder 1\.0\.0<\/Application>/);

  // The stored pictures are the PDF's very images: JPEG, no metadata, the redaction burnt in.
  const media = path.join(dir, 'media-rich');
  await mkdir(media, { recursive: true });
  await run('unzip', ['-o', '-q', docx, 'word/media/*', '-d', media]);
  const files = (await readdir(path.join(media, 'word/media'))).map((f) => path.join(media, 'word/media', f));
  const pdfImages = path.join(dir, 'pdfimg-rich');
  await run('pdfimages', ['-j', pdf, pdfImages]);
  const pdfHashes = new Set();
  for (const f of (await readdir(dir)).filter((f) => f.startsWith('pdfimg-rich'))) pdfHashes.add(sha(await readFile(path.join(dir, f))));
  for (const f of files) {
    const bytes = await readFile(f);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], `${f} is a JPEG`);
    assert.ok(pdfHashes.has(sha(bytes)), `${path.basename(f)} is an image of the PDF report`);
    assert.ok(!bytes.includes(Buffer.from(SECRET)), 'no trace of the photo\'s EXIF text');
    const tags = await run('exiftool', ['-a', '-G1', '-s', f]);
    assert.doesNotMatch(tags, /GPS|Artist|DateTimeOriginal|\[EXIF\]/, tags);
  }
  const first = path.join(media, 'word', read.pictures.find((p) => p !== read.headerPictures[0]).replace(/^\/word\//, ''));
  const img = readPpm(Buffer.from(await run('/usr/bin/convert', [first, 'ppm:-'], { encoding: 'buffer' })));
  let brightest = 0;
  for (let y = Math.ceil((REDACTION.y1 + 0.02) * img.height); y < Math.floor((REDACTION.y2 - 0.02) * img.height); y++) {
    for (let x = Math.ceil((REDACTION.x1 + 0.02) * img.width); x < Math.floor((REDACTION.x2 - 0.02) * img.width); x++) {
      const i = 3 * (y * img.width + x);
      brightest = Math.max(brightest, img.data[i], img.data[i + 1], img.data[i + 2]);
    }
  }
  assert.ok(brightest <= 12, `the redacted area holds only black (brightest channel ${brightest})`);

  const [wordSize, pdfSize] = [(await stat(docx)).size, (await stat(pdf)).size];
  assert.ok(wordSize <= 1.3 * pdfSize, `Word file ${wordSize} B, PDF ${pdfSize} B`);
});

test('LibreOffice lays the Word file out on the PDF\'s pages', async () => {
  const cases = [];
  for (const photos of [1, 5, 9, 27]) {
    for (const perPage of [2, 4]) {
      for (const extras of [false, true]) cases.push({ photos, perPage, extras });
    }
  }
  // A title over two lines and a location over three make the header taller, and the index's
  // pages fewer rows.
  const long = {
    project: 'Sanierung und Erweiterung des Verwaltungsgebäudes der Stadtwerke Müller & Söhne, Bauabschnitt Nord mit Tiefgarage',
    location: 'Köln-Süd, Bonner Straße 221–229, Hinterhaus, zweites Obergeschoss links, Zugang über den Hof',
  };
  for (const perPage of [2, 4]) cases.push({ photos: 27, perPage, extras: true, fields: long });
  const built = [];
  for (const c of cases) {
    const name = `pages-${c.photos}-${c.perPage}-${c.extras ? 'both' : 'none'}${c.fields ? '-long' : ''}`;
    const photos = Array.from({ length: c.photos }, (_, i) => ({
      name: 'plain.jpg', type: 'image/jpeg', caption: `${captions[i % captions.length]} ${'und weiter '.repeat(i % 9)}`, date: i % 4 ? '2026-12-14' : '',
    }));
    const input = { ...project, ...c.fields, photos, logo: c.extras ? LOGO.name : null, perPage: c.perPage, quality: 'compact', cover: c.extras, index: c.extras };
    built.push({ ...c, ...(await buildBoth(input, name)) });
  }
  const counts = await inParallel(built.map((b) => async () => {
    const converted = `${b.docx}.lo.pdf`;
    await writeFile(converted, await convertWithLibreOffice(b.docx));
    return { word: await pageCount(converted), pdf: await pageCount(b.pdf) };
  }), 4);
  const wrong = built.map((b, i) => ({ photos: b.photos, perPage: b.perPage, extras: b.extras, long: Boolean(b.fields), ...counts[i] })).filter((c) => c.word !== c.pdf);
  assert.deepEqual(wrong, [], 'every case on the PDF\'s page count');
});

test('with "email" the Word file keeps within 10 MB by its own size, at the largest level that does', async () => {
  // Twelve large photos, each marked a little differently so that no two images are the same:
  // at the highest level they take more than 10 MB.
  const photos = Array.from({ length: 12 }, (_, i) => ({
    name: 'big.jpg', type: 'image/jpeg', caption: `Foto ${i + 1}`, marks: [{ type: 'arrow', color: 'red', x1: 0.1, y1: 0.9, x2: 0.3 + i / 50, y2: 0.6 }],
  }));
  const input = { ...project, photos, perPage: 2, quality: 'email' };
  const { docx, word } = await buildBoth(input, 'mail');
  assert.ok(word.length <= 10000000, `${word.length} B`);
  assert.deepEqual(word.progress.at(-1), [24, 24], 'the measuring and the writing, as the PDF counts them');
  const media = path.join(dir, 'media-mail');
  await mkdir(media, { recursive: true });
  await run('unzip', ['-o', '-q', docx, 'word/media/*', '-d', media]);
  const names = await readdir(path.join(media, 'word/media'));
  const widths = [];
  for (const f of names) widths.push(Number(await run('/usr/bin/identify', ['-format', '%w', path.join(media, 'word/media', f)])));
  assert.equal(new Set(widths).size, 1, 'one level for every photo');
  assert.equal(widths[0], 1600, 'the level below the highest');
  // The highest level would not have fitted.
  const high = await app.page.evaluate((i) => window.buildWord(i, 'mail-high.docx'), { ...input, quality: 'high' });
  assert.ok(high.length > 10000000, `at "high" ${high.length} B`);
});
