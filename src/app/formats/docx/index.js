// The report as a Word file: the PDF report's pages, pictures and texts, laid out as tables of
// fixed heights with a page break after each page, so that Word and LibreOffice put them on
// the PDF's pages; written with the docx package and handed to the save target in blocks.
import { Document, Header, LineRuleType, Packer, Paragraph } from 'docx';
import { captureTimeOf } from '../../media/index.js';
import { HERE, fingerprint, header, reportPageCount, sheet, typography } from '../pdf/index.js';
import { FONT, pageBreak, pageProperties } from './page.js';
import { reportHeader, reportFooter } from './header-footer.js';
import { photoTable } from './photo-table.js';
import { coverPage } from './cover.js';
import { indexPages } from './index-table.js';
import { propertyParts } from './properties.js';
import { reportImages } from './images.js';

/** @typedef {import('../pdf/report.js').ReportInput} ReportInput */
/** @typedef {import('../pdf/report.js').Renderer} Renderer */

/** Blocks the finished file goes to the save target in. */
const BLOCK = 1 << 20;

/** Stands in for the logo where only the header's height matters. */
const SOME_LOGO = Object.freeze({ id: 0, w: 1, h: 1 });

/**
 * The number of pages the Word report has: the PDF report's.
 * @param {ReportInput} input
 */
export function wordPageCount(input) {
  return reportPageCount(input, {
    photos: input.photos.length, perPage: input.perPage, cover: input.cover === true, index: input.index === true, logo: Boolean(input.logo),
  });
}

/**
 * Builds the Word report and hands it to `write` in blocks.
 * @param {ReportInput} input what the PDF report takes
 * @param {(bytes: Uint8Array) => unknown} write the save target's write; may return a promise
 * @param {(i: number, n: number) => unknown} [progress] as the PDF report reports it
 * @param {Renderer} [renderer] where the images are made; by default here, one after the other
 * @returns {Promise<number>} the file's length in bytes
 */
export async function writeWordReport(input, write, progress, renderer = HERE) {
  const photos = input?.photos;
  if (!Array.isArray(photos) || photos.length === 0) throw new Error('Bitte fügen Sie zuerst Fotos hinzu.');
  const n = photos.length;
  const perPage = input.perPage === 4 ? 4 : 2;
  const created = input.created instanceof Date && !Number.isNaN(input.created.getTime()) ? input.created : new Date();
  const fields = { project: input.project, location: input.location, date: input.date, author: input.author };

  const { photo, logo, measured } = await reportImages(input, renderer, progress);
  const step = measured && progress ? (/** @type {number} */ i) => progress(n + i, 2 * n) : (/** @type {number} */ i) => progress?.(i, n);
  // The PDF's header height, which follows the project data and whether there is a logo.
  const top = header(sheet(typography()), fields, logo ? SOME_LOGO : null);

  /** @type {(import('docx').Paragraph | import('docx').Table)[][]} */
  const pages = [];
  if (input.cover === true) pages.push(coverPage(fields, logo, photos.map((p) => p.date ?? ''), created));
  for (let start = 0; start < n; start += perPage) {
    const entries = [];
    for (let i = start; i < Math.min(start + perPage, n); i++) {
      await step(i);
      entries.push({ image: await photo(i), caption: photos[i].caption, date: photos[i].date });
    }
    pages.push([photoTable(entries, start, top, perPage)]);
  }
  if (input.index === true) {
    const rows = [];
    for (const p of photos) {
      const [time, print] = await Promise.all([captureTimeOf(p.blob, p.date ?? ''), fingerprint(p.blob)]);
      rows.push({ caption: p.caption, date: p.date, name: p.name, time, fingerprint: print });
    }
    pages.push(...indexPages(rows, top));
  }
  await step(n);

  const children = pages.flatMap((page, i) => (i < pages.length - 1 ? [...page, pageBreak()] : page));
  const footer = () => reportFooter(n);
  const document = new Document({
    styles: {
      // Empty paragraphs (the page breaks, the cells' ends) take a hair's height only.
      default: { document: { run: { font: FONT, size: 2 }, paragraph: { spacing: { before: 0, after: 0, line: 240, lineRule: LineRuleType.AUTO } } } },
    },
    sections: [{
      properties: { page: pageProperties(top), titlePage: input.cover === true },
      headers: { default: reportHeader(fields, logo), first: new Header({ children: [new Paragraph({ children: [] })] }) },
      footers: { default: footer(), first: footer() },
      children,
    }],
  });
  const bytes = new Uint8Array(await Packer.toArrayBuffer(document, false, propertyParts(fields, created)));
  for (let at = 0; at < bytes.length; at += BLOCK) await write(bytes.subarray(at, Math.min(at + BLOCK, bytes.length)));
  return bytes.length;
}
