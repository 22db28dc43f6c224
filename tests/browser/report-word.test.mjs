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

// A floor plan wider than tall (white, dark walls) and a site plan taller than wide, dark at the
// top; a third plan nobody stands on, which gets no page.
const FLOOR = {
  name: 'Erdgeschoss', file: 'floor.png', type: 'image/png', width: 2400, height: 1600,
  positions: [{ number: 1, x: 0.2, y: 0.3, angle: 90 }, { number: 2, x: 0.5, y: 0.6, angle: 180 }, { number: 3, x: 0.8, y: 0.3, angle: 270 }],
};
const SITE = { name: 'Lageplan Süd', file: 'site.jpg', type: 'image/jpeg', width: 1200, height: 1800, positions: [{ number: 5, x: 0.5, y: 0.15, angle: 0 }] };
const CELLAR = { name: 'Keller', file: 'floor.png', type: 'image/png', width: 2400, height: 1600, positions: [] };

async function makePlans() {
  await run('/usr/bin/convert', [
    '-size', '2400x1600', 'xc:white', '-fill', 'none', '-stroke', '#202020', '-strokewidth', '14',
    '-draw', 'rectangle 80,80 2320,1520', '-draw', 'line 1200,80 1200,1520', '-draw', 'line 80,800 1200,800',
    path.join(dir, 'floor.png'),
  ]);
  await run('/usr/bin/convert', ['-size', '1200x1800', 'gradient:#1c2733-#e8eef4', '-quality', '90', path.join(dir, 'site.jpg')]);
}

/** Both reports of `input`, its plans' pictures read from the folder, and the Word file's page count as the writer gives it. */
async function buildBothWithPlans(input, name) {
  const result = await app.page.evaluate(async ([input, name]) => {
    const w = /** @type {any} */ (window);
    const plans = [];
    for (const { file, type, ...rest } of input.plans) plans.push({ ...rest, raster: await w.imageData(file, type) });
    const pdf = await w.buildReport({ ...input, plans }, `${name}.pdf`);
    const word = await w.buildWord(input, `${name}.docx`, { plans });
    const photos = input.photos.map(() => ({}));
    return { pdf, word, counted: w.word.wordPageCount({ ...input, photos, plans }) };
  }, [input, name]);
  assert.equal(result.pdf.error, null);
  assert.equal(result.word.error, null);
  return { pdf: path.join(dir, `${name}.pdf`), docx: path.join(dir, `${name}.docx`), counted: result.counted };
}

/** The mean place of the markers' red in the left, middle and right third of a page rendered at 72 dpi. */
async function redPlaces(pdfFile, page) {
  const ppm = readPpm(Buffer.from(await run('pdftoppm', ['-r', '72', '-f', String(page), '-l', String(page), pdfFile], { encoding: 'buffer' })));
  const thirds = [0, 1, 2].map(() => ({ x: 0, y: 0, n: 0 }));
  for (let y = 0; y < ppm.height; y++) {
    for (let x = 0; x < ppm.width; x++) {
      const i = 3 * (y * ppm.width + x);
      const [r, g, b] = [ppm.data[i], ppm.data[i + 1], ppm.data[i + 2]];
      if (r > 180 && g < 90 && b < 90) {
        const t = thirds[Math.min(2, Math.floor((3 * x) / ppm.width))];
        t.x += x;
        t.y += y;
        t.n += 1;
      }
    }
  }
  return thirds.map((t) => (t.n ? { x: t.x / t.n, y: t.y / t.n } : null));
}

test('plan pages: one a plan with positions, landscape for a wide plan, the picture with its markers, the numbers as text, the index\'s column "Plan", on the PDF\'s pages', async () => {
  await makePlans();
  const photos = PHOTOS.slice(0, 5).map((p, i) => ({ name: p.name, type: p.type, origin: `IMG_000${i + 1}.JPG`, caption: captions[i], date: '2026-12-14' }));
  const input = { ...project, photos, logo: LOGO.name, perPage: 2, quality: 'standard', cover: true, index: true, plans: [FLOOR, CELLAR, SITE], created: '2026-12-19T04:12:00Z' };
  const { pdf, docx, counted } = await buildBothWithPlans(input, 'plans');
  const read = await readWord(docx);

  // Cover, the two plan pages, then the photos and the index.
  const text = read.paragraphs.join('\n');
  const order = ['Bericht erstellt am', 'Fotoübersichtsplan: Erdgeschoss', 'Fotos 1 – 3', 'Fotoübersichtsplan: Lageplan Süd', 'Foto 5', 'Foto 01', 'Fotoverzeichnis'];
  let at = -1;
  for (const part of order) {
    const next = text.indexOf(part, at + 1);
    assert.ok(next > at, `${part} in order`);
    at = next;
  }
  assert.doesNotMatch(text, /Keller/, 'a plan without positions is nowhere');

  // The wide plan's page lies on its side, with the header and footer across it; the pages
  // before and after it stand upright.
  const sizes = read.sections.map((s) => [Math.round(s.width), Math.round(s.height)]);
  assert.deepEqual(sizes, [[595, 842], [842, 595], [595, 842]]);
  assert.ok(read.sections[1].header.join(' ').includes(project.project) && read.sections[2].header.join(' ').includes(project.project));
  assert.match(read.sections[1].footer.join(' '), /Seite .*von/);

  // Each plan is one picture of its own, its markers in the pixels; nothing floats.
  assert.equal(read.floating, 0);
  const planParts = ['Fotoübersichtsplan: Erdgeschoss', 'Fotoübersichtsplan: Lageplan Süd'].map((name) => {
    const i = read.pictureNames.indexOf(name);
    assert.ok(i >= 0 && read.pictureNames.lastIndexOf(name) === i, `${name}: one picture`);
    return read.pictures[i];
  });
  for (const part of planParts) assert.equal(read.pictures.filter((p) => p === part).length, 1, `${part} stored for its plan alone`);
  // At the largest photo size of "standard", a JPEG as the photos are.
  const media = path.join(dir, 'media-plans');
  await mkdir(media, { recursive: true });
  await run('unzip', ['-o', '-q', docx, 'word/media/*', '-d', media]);
  for (const part of planParts) {
    const sides = (await run('/usr/bin/identify', ['-format', '%m %w %h', path.join(media, part)])).split(' ');
    assert.deepEqual([sides[0], Math.max(+sides[1], +sides[2])], ['JPEG', 1600], part);
  }

  // The index names each photo's plan; a photo on none has an empty cell.
  const index = read.tables.find((t) => t[0].includes('Bildunterschrift'));
  assert.deepEqual(index[0], ['Nr.', 'Bildunterschrift', 'Aufgenommen', 'Datei', 'Plan', 'SHA-256']);
  assert.deepEqual(index.slice(1).map((r) => [r[0], r[4]]), [['01', 'Erdgeschoss'], ['02', 'Erdgeschoss'], ['03', 'Erdgeschoss'], ['04', ''], ['05', 'Lageplan Süd']]);

  // LibreOffice lays it out on the PDF's pages, the plan pages where the PDF has them, with the
  // markers where the PDF draws them.
  const converted = `${docx}.lo.pdf`;
  await writeFile(converted, await convertWithLibreOffice(docx));
  assert.equal(await pageCount(converted), await pageCount(pdf));
  assert.equal(counted, await pageCount(pdf), 'the writer\'s own count');
  const info = await run('pdfinfo', ['-f', '2', '-l', '3', converted]);
  assert.match(info, /Page\s+2 size:\s+841\.\d+ x 595\.\d+ pts/);
  assert.match(info, /Page\s+3 size:\s+595\.\d+ x 841\.\d+ pts/);
  const floorPage = (await run('pdftotext', ['-layout', '-f', '2', '-l', '2', converted, '-'])).replace(/[ \t]+/g, ' ');
  assert.match(floorPage, /Fotoübersichtsplan: Erdgeschoss/);
  assert.match(floorPage, /Fotos 1 – 3/);
  assert.match(floorPage, /Seite 2 von 7/);
  for (const page of [2, 3]) {
    const [inPdf, inWord] = [await redPlaces(pdf, page), await redPlaces(converted, page)];
    inPdf.forEach((place, t) => {
      assert.equal(Boolean(inWord[t]), Boolean(place), `page ${page}, third ${t}: red in both or neither`);
      if (place) assert.ok(Math.hypot(place.x - inWord[t].x, place.y - inWord[t].y) < 2, `page ${page}, third ${t}: ${JSON.stringify([place, inWord[t]])}`);
    });
  }
});

test('LibreOffice lays the plan pages out on the PDF\'s pages, whichever page they follow and whatever the header takes', async () => {
  await makePlans();
  const long = { project: 'Sanierung und Erweiterung des Verwaltungsgebäudes der Stadtwerke Müller & Söhne, Bauabschnitt Nord mit Tiefgarage' };
  const cases = [
    // The wide plan's page first of all: the document begins with a landscape section.
    { cover: false, index: false, perPage: 2, plans: [FLOOR] },
    // Upright, on its side, then the photos four a page and the index.
    { cover: false, index: true, perPage: 4, plans: [SITE, FLOOR] },
    // Only upright plan pages: one section, as without plans.
    { cover: true, index: false, perPage: 2, plans: [SITE] },
    // A title over two lines makes the header taller, on the landscape page less so.
    { cover: true, index: true, perPage: 4, plans: [FLOOR, SITE], fields: long, logo: LOGO.name },
  ];
  const built = [];
  for (const [k, c] of cases.entries()) {
    const photos = Array.from({ length: 9 }, (_, i) => ({ name: 'plain.jpg', type: 'image/jpeg', caption: captions[i % captions.length], date: '2026-12-14' }));
    const input = { ...project, ...c.fields, photos, logo: c.logo ?? null, perPage: c.perPage, quality: 'compact', cover: c.cover, index: c.index, plans: c.plans };
    built.push({ k, ...(await buildBothWithPlans(input, `plan-pages-${k}`)) });
  }
  const counts = await inParallel(built.map((b) => async () => {
    const converted = `${b.docx}.lo.pdf`;
    await writeFile(converted, await convertWithLibreOffice(b.docx));
    return { case: b.k, word: await pageCount(converted), pdf: await pageCount(b.pdf), counted: b.counted };
  }), 4);
  assert.deepEqual(counts.filter((c) => c.word !== c.pdf || c.counted !== c.pdf), [], 'every case on the PDF\'s page count');
});

test('with "email" the plans\' pictures count in the size search of the Word file', async () => {
  // Four plans of noise, which no encoder makes small: at the highest level they alone take more
  // than 10 MB, so the search must go down for them, the one photo being small.
  const files = ['noise-a.jpg', 'noise-b.jpg', 'noise-c.jpg', 'noise-d.jpg'];
  for (const name of files) {
    await run('/usr/bin/convert', ['-size', '2400x1600', 'xc:gray', '+noise', 'Random', '-quality', '95', path.join(dir, name)]);
  }
  const plans = files.map((file, i) => ({
    name: `Plan ${i + 1}`, file, type: 'image/jpeg', width: 2400, height: 1600, positions: [{ number: 1, x: 0.5, y: 0.5, angle: 0 }],
  }));
  const photos = [{ name: 'plain.jpg', type: 'image/jpeg', caption: 'Flur' }];
  const { docx } = await buildBothWithPlans({ ...project, photos, perPage: 2, quality: 'email', plans }, 'mail-plans');
  assert.ok((await stat(docx)).size <= 10000000, `${(await stat(docx)).size} B`);
  const media = path.join(dir, 'media-mail-plans');
  await mkdir(media, { recursive: true });
  await run('unzip', ['-o', '-q', docx, 'word/media/*', '-d', media]);
  const read = await readWord(docx);
  const sides = [];
  for (const part of read.pictures) sides.push((await run('/usr/bin/identify', ['-format', '%w', path.join(media, part)])).trim());
  // The plans' pictures below the highest level's 2400 pixels; the photo (640 wide) whole.
  assert.deepEqual(sides, ['1600', '1600', '1600', '1600', '640']);
});
