// The report as a Word file: the PDF report's pages, pictures and texts, laid out as tables of
// fixed heights with a page break after each page, so that Word and LibreOffice put them on
// the PDF's pages; written with the docx package and handed to the save target in blocks.
import { Document, Header, LineRuleType, Packer, Paragraph } from 'docx';
import { captureTimeOf } from '../../media/index.js';
import { A4, HERE, fingerprint, header, indexPlans, plansShown, reportPageCount, sheet, typography } from '../pdf/index.js';
import { FONT, pageBreak, pageProperties } from './page.js';
import { reportHeader, reportFooter } from './header-footer.js';
import { photoTable } from './photo-table.js';
import { coverPage } from './cover.js';
import { indexPages } from './index-table.js';
import { planPageLayout, planPageTable } from './plan-page.js';
import { propertyParts } from './properties.js';
import { reportImages } from './images.js';

/** @typedef {import('../pdf/report.js').ReportInput} ReportInput */
/** @typedef {import('../pdf/report.js').Renderer} Renderer */
/** @typedef {import('../pdf/layout.js').PageSize} PageSize */
/** @typedef {(import('docx').Paragraph | import('docx').Table)[]} PageContent */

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
    plans: plansShown(input).length,
  });
}

/**
 * Pages of one size following each other make one section of the document: a section is what
 * Word gives a page size, a header and a footer of its own.
 * @param {{ size: PageSize, content: PageContent }[]} pages
 */
function sectionsOf(pages) {
  /** @type {{ size: PageSize, pages: PageContent[] }[]} */
  const runs = [];
  for (const { size, content } of pages) {
    const last = runs.at(-1);
    if (last && last.size.width === size.width && last.size.height === size.height) last.pages.push(content);
    else runs.push({ size, pages: [content] });
  }
  return runs.map(({ size, pages: run }) => ({ size, children: run.flatMap((page, i) => (i < run.length - 1 ? [...page, pageBreak()] : page)) }));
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

  const withLogo = Boolean(input.logo);
  const shown = plansShown(input).map((plan) => ({
    raster: /** @type {import('../../media/image-meta/byte-window.js').ImageBytes} */ (plan.raster),
    layoutOf: (/** @type {{ w: number, h: number }} */ image) => planPageLayout(plan, image, fields, withLogo),
  }));
  const { photo, logo, measured, plan } = await reportImages(input, renderer, progress, shown);
  const step = measured && progress ? (/** @type {number} */ i) => progress(n + i, 2 * n) : (/** @type {number} */ i) => progress?.(i, n);
  // The PDF's header height, which follows the project data, whether there is a logo and the
  // page's width.
  const topOf = (/** @type {PageSize} */ size) => header(sheet(typography(), size), fields, logo ? SOME_LOGO : null);
  const top = topOf(A4);

  /** @type {{ size: PageSize, content: PageContent }[]} */
  const pages = [];
  if (input.cover === true) pages.push({ size: A4, content: coverPage(fields, logo, photos.map((p) => p.date ?? ''), created) });
  const named = plansShown(input);
  for (let p = 0; p < named.length; p++) {
    const { image, layout } = await plan(p);
    pages.push({ size: layout.size, content: [planPageTable(layout, image, named[p].name)] });
  }
  for (let start = 0; start < n; start += perPage) {
    const entries = [];
    for (let i = start; i < Math.min(start + perPage, n); i++) {
      await step(i);
      entries.push({ image: await photo(i), caption: photos[i].caption, date: photos[i].date });
    }
    pages.push({ size: A4, content: [photoTable(entries, start, top, perPage)] });
  }
  if (input.index === true) {
    const { withPlans, planOf } = indexPlans(input);
    const rows = [];
    for (const [i, p] of photos.entries()) {
      const [time, print] = await Promise.all([captureTimeOf(p.blob, p.date ?? ''), fingerprint(p.blob)]);
      rows.push({ caption: p.caption, date: p.date, name: p.name, plan: planOf.get(i + 1) ?? '', time, fingerprint: print });
    }
    for (const content of indexPages(rows, top, withPlans)) pages.push({ size: A4, content });
  }
  await step(n);

  const sections = sectionsOf(pages).map(({ size, children }, i) => {
    const pageTop = size.width === A4.width ? top : topOf(size);
    // The first section as a report without plans has it: the cover page (when on) without
    // header; later ones with the header and footer across their own width.
    if (i === 0) {
      return {
        properties: { page: pageProperties(pageTop, size), titlePage: input.cover === true },
        headers: { default: reportHeader(fields, logo, size.width), first: new Header({ children: [new Paragraph({ children: [] })] }) },
        footers: { default: reportFooter(n, size.width), first: reportFooter(n, size.width) },
        children,
      };
    }
    return {
      properties: { page: pageProperties(pageTop, size) },
      headers: { default: reportHeader(fields, logo, size.width) },
      footers: { default: reportFooter(n, size.width) },
      children,
    };
  });
  const document = new Document({
    styles: {
      // Empty paragraphs (the page breaks, the cells' ends) take a hair's height only.
      default: { document: { run: { font: FONT, size: 2 }, paragraph: { spacing: { before: 0, after: 0, line: 240, lineRule: LineRuleType.AUTO } } } },
    },
    sections,
  });
  const bytes = new Uint8Array(await Packer.toArrayBuffer(document, false, propertyParts(fields, created)));
  for (let at = 0; at < bytes.length; at += BLOCK) await write(bytes.subarray(at, Math.min(at + BLOCK, bytes.length)));
  return bytes.length;
}
