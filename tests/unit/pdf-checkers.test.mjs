// Writes a small report-like PDF with the writer, the text encoding and the layout, and lets
// outside tools judge it: qpdf for structure, poppler for fonts, text and glyph positions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, openSync, writeSync, closeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Pdf, FILE_HEADER } from '../../src/app/formats/pdf/writer.js';
import { unicodeMap, fontDictionary } from '../../src/app/formats/pdf/text.js';
import { typography } from '../../src/app/formats/pdf/typography.js';
import { A4, sheet, header, photoGrid, footer, number } from '../../src/app/formats/pdf/layout.js';

const german = 'Größe: 12,50 € – „Übergänge“ an der Straße … ÄÖÜ äöü ß (Süd)\\Nord';
const caption = 'Feuchtigkeitsschaden an der nördlichen Außenwand, Kosten ca. 1.200 € – Ursache: Regenrinne';

/** A raw RGB image object (no JPEG), so the grid can be checked without an encoder. */
async function rawImage(pdf, w, h, rgb) {
  const data = new Uint8Array(w * h * 3);
  for (let i = 0; i < w * h; i++) data.set(rgb, 3 * i);
  const id = await pdf.stream(`/Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceRGB /BitsPerComponent 8`, data);
  return { id, w, h };
}

async function writeReport(file) {
  const fd = openSync(file, 'w');
  const pdf = new Pdf(async (bytes) => { writeSync(fd, bytes); });
  const typo = typography();
  await pdf.write(FILE_HEADER);
  const cmap = await pdf.stream('', unicodeMap());
  const regular = await pdf.add(fontDictionary('Helvetica', cmap));
  const bold = await pdf.add(fontDictionary('Helvetica-Bold', cmap));
  const tree = pdf.reserve();
  const fields = { project: 'Wohnhaus Müller – Dachgeschoss', location: 'Köln-Süd', date: '2026-12-14', author: 'Jörg Weiß' };
  const kids = [];
  const pages = [
    { perPage: 2, extra: true, photos: [[40, 30, [200, 60, 60]], [30, 40, [60, 120, 200]]] },
    { perPage: 4, photos: [[40, 30, [90, 160, 90]], [30, 40, [160, 90, 160]], [40, 30, [200, 160, 40]]] },
  ];
  let before = 0;
  for (const [p, form] of pages.entries()) {
    const page = sheet(typo);
    const top = header(page, fields, null);
    const images = [];
    for (const [w, h, rgb] of form.photos) images.push(await rawImage(pdf, w, h, rgb));
    const entries = images.map((image, i) => ({ image, caption: i === 0 ? caption : `Detail ${i + 1} öffnen`, date: i === 1 ? '' : '2026-12-13' }));
    photoGrid(page, entries, before, top, form.perPage);
    before += entries.length;
    footer(page, p + 1, pages.length, 5);
    if (form.extra) page.text(german, { x: 32, y: 825, size: 8 });
    const content = await pdf.stream('', page.commands.join('\n'));
    const xobjects = images.map((i) => `/I${i.id} ${i.id} 0 R`).join(' ');
    const pageObject = await pdf.add(
      `<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${number(A4.width)} ${number(A4.height)}]\n` +
      `/Resources << /Font << /R ${regular} 0 R /B ${bold} 0 R >> /XObject << ${xobjects} >> >>\n` +
      `/Contents ${content} 0 R >>`);
    kids.push(`${pageObject} 0 R`);
  }
  await pdf.put(tree, `<< /Type /Pages /Count ${kids.length} /Kids [${kids.join(' ')}] >>`);
  const catalog = await pdf.add(`<< /Type /Catalog /Lang (de-DE) /Pages ${tree} 0 R >>`);
  const size = await pdf.finish(catalog);
  closeSync(fd);
  return { size, typo };
}

const run = (cmd, args) => execFileSync(cmd, args, { encoding: 'utf8' });

test('outside checkers accept the PDF and read its German text back', async (t) => {
  const dir = process.env.PDF_CHECK_DIR || mkdtempSync(join(tmpdir(), 'merkalo-pdf-'));
  const file = join(dir, 'bericht.pdf');
  t.after(() => { if (!process.env.PDF_CHECK_DIR) rmSync(dir, { recursive: true, force: true }); });
  const { size, typo } = await writeReport(file);

  await t.test('qpdf --check', () => {
    const out = run('qpdf', ['--check', file]);
    assert.match(out, /No syntax or stream encoding errors found/);
    assert.equal(Number(run('stat', ['-c', '%s', file]).trim()), size);
  });

  await t.test('pdfinfo and pdffonts', () => {
    const info = run('pdfinfo', [file]);
    assert.match(info, /Pages:\s+2\n/);
    assert.match(info, /Page size:\s+595\.276 x 841\.89 pts \(A4\)/);
    assert.match(info, /PDF version:\s+1\.6/);
    const fonts = run('pdffonts', [file]).split('\n').slice(2).filter(Boolean);
    assert.deepEqual(fonts.map((l) => l.split(/\s+/).slice(0, 7).join(' ')).sort(), [
      'Helvetica Type 1 WinAnsi no no yes', 'Helvetica-Bold Type 1 WinAnsi no no yes',
    ]);
  });

  await t.test('pdftotext gives the text back exactly', () => {
    const text = run('pdftotext', ['-enc', 'UTF-8', '-raw', file, '-']);
    for (const expected of [german, 'Wohnhaus Müller – Dachgeschoss', 'Köln-Süd', 'Jörg Weiß', '14.12.2026',
      'Foto 01', 'Foto 05', 'ohne Aufnahmedatum', 'Detail 2 öffnen', 'Merkalobilder · 5 Fotos', 'Seite 2 von 2']) {
      assert.ok(text.includes(expected), `missing ${JSON.stringify(expected)} in\n${text}`);
    }
    const joined = text.replace(/\s+/g, ' ');
    assert.ok(joined.includes(caption), 'wrapped caption reads as one text');
  });

  await t.test('poppler sets the glyphs where our widths say', () => {
    const html = run('pdftotext', ['-bbox', '-f', '1', '-l', '1', file, '-']);
    const words = [...html.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)]
      .map((m) => ({ xMin: Number(m[1]), xMax: Number(m[2]), text: m[3] }));
    const last = (text) => words.filter((w) => w.text === text).at(-1);
    // Right-aligned page number ends at the right margin.
    assert.ok(Math.abs(last('2').xMax - 563.276) < 0.01, `Seite … 2 ends at ${last('2').xMax}`);
    // The German test line: its end is where the width table puts it.
    const end = 32 + typo.width(german, 8);
    assert.ok(Math.abs(last('(Süd)\\Nord').xMax - end) < 0.01, `line ends at ${last('(Süd)\\Nord').xMax}, expected ${end}`);
  });

  await t.test('renders', () => {
    run('pdftoppm', ['-png', '-r', '60', file, join(dir, 'seite')]);
    const png = run('file', [join(dir, 'seite-1.png')]);
    assert.match(png, /PNG image data, 49[67] x 702/);
  });
});
