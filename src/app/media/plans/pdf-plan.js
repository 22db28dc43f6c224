// PDF plans: one page of a PDF file, measured and drawn by pdf.js (loaded on first use).
import { Notice } from '../../model/index.js';
import { keep } from '../picture.js';
import { PDF_DAMAGED, PDF_ENCRYPTED, PDF_PAGE_TOO_BIG, pageSizeOK } from './plan-kind.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */
/** @typedef {import('./pdf-pages.js').PdfPages} PdfPages */

export const PDF_TYPE = 'application/pdf';

/**
 * The longer side of the picture a PDF plan is shown with, in pixels: the report's largest
 * photo side, so that what the dialog shows is as sharp as the sharpest report draws it, and
 * twice what a plan fills in the window.
 */
export const PICTURE_EDGE = 2400;

/**
 * Opens the PDF in `blob` and hands it to `use`, closed again whatever `use` does. pdf.js's
 * refusals become Notices: an encrypted file, with or without a password to open it (what it
 * may be used for is its author's to say, and a copy without encryption says it), and a file
 * it cannot read.
 * @template T
 * @param {Blob} blob
 * @param {(pages: PdfPages) => Promise<T>} use
 * @returns {Promise<T>}
 */
async function withPages(blob, use) {
  const { PdfPages, PASSWORD } = await import('./pdf-pages.js');
  /** @type {PdfPages} */
  let pages;
  try {
    pages = await PdfPages.open(new Uint8Array(await blob.arrayBuffer()));
  } catch (error) {
    if (error instanceof Notice) throw error;
    if (/** @type {any} */ (error)?.name === PASSWORD) throw new Notice(PDF_ENCRYPTED);
    if (/** @type {any} */ (error)?.name?.endsWith?.('Exception')) throw new Notice(PDF_DAMAGED);
    throw error;
  }
  try {
    if (pages.encrypted) throw new Notice(PDF_ENCRYPTED);
    return await use(pages);
  } finally {
    await pages.close();
  }
}

/**
 * What pdf.js gives for a page, a failure there being the file's.
 * @template T
 * @param {() => Promise<T>} read
 * @returns {Promise<T>}
 */
async function fromPage(read) {
  try {
    return await read();
  } catch (error) {
    if (error instanceof Notice) throw error;
    throw new Notice(PDF_DAMAGED);
  }
}

/**
 * The shown size of page `n` in points, checked against the plan limit; a page that does not
 * exist is a damaged file's.
 * @param {PdfPages} pages
 * @param {number} n
 */
async function checkedSize(pages, n) {
  if (!(Number.isInteger(n) && n >= 1 && n <= pages.count)) throw new Notice(PDF_DAMAGED);
  const { width, height } = await fromPage(() => pages.size(n));
  if (!pageSizeOK(width, height)) throw new Notice(PDF_PAGE_TOO_BIG);
  return { width, height };
}

/**
 * The plan of page `page` of the open `pages`: its size checked, its picture drawn.
 * @param {PdfPages} pages
 * @param {Blob} blob the PDF's bytes as kept
 * @param {string} name
 * @param {number} page
 * @returns {Promise<Plan>}
 */
async function planOfPage(pages, blob, name, page) {
  const { width, height } = await checkedSize(pages, page);
  const picture = await fromPage(() => pages.render(page, PICTURE_EDGE));
  return { blob, name, page, picture, width, height };
}

/** The longer side of a page's picture in the page question, in pixels. */
const PREVIEW_EDGE = 480;

/**
 * Small pictures of the pages of `pages` for the page question, each drawn once and kept until
 * `end`; after that a picture asked for fails, as the document is about to close.
 * @param {PdfPages} pages
 */
function pagePreviews(pages) {
  /** @type {Map<number, Promise<Blob>>} */
  const drawn = new Map();
  let open = true;
  /** @param {number} n from 1 */
  const preview = (n) => {
    if (!open) return Promise.reject(new Error('Die Seitenfrage ist beantwortet.'));
    if (!(Number.isInteger(n) && n >= 1 && n <= pages.count)) return Promise.reject(new RangeError(`Keine Seite ${n}.`));
    let picture = drawn.get(n);
    if (!picture) {
      picture = fromPage(() => pages.render(n, PREVIEW_EDGE));
      drawn.set(n, picture);
    }
    return picture;
  };
  const end = () => {
    open = false;
    drawn.clear();
  };
  return { preview, end };
}

/**
 * A PDF plan of the page `choose` picks out of the page count (null: none, the user cancelled).
 * `choose` may show the pages: its second argument draws a small picture of a page.
 * @param {Blob} data
 * @param {string} name
 * @param {(count: number, preview: (page: number) => Promise<Blob>) => Promise<number | null>} choose
 * @returns {Promise<Plan | null>}
 */
export async function pdfPlan(data, name, choose) {
  // A user's file is read into memory now, so that later changes on disk never reach the project.
  const blob = await keep(data, PDF_TYPE);
  return withPages(blob, async (pages) => {
    if (!(pages.count >= 1)) throw new Notice(PDF_DAMAGED);
    let page = 1;
    if (pages.count > 1) {
      const previews = pagePreviews(pages);
      try {
        page = await choose(pages.count, previews.preview);
      } finally {
        previews.end();
      }
    }
    return page === null ? null : planOfPage(pages, blob, name, page);
  });
}

/**
 * Page `page` of a stored PDF plan rendered with its longer side `edge` pixels.
 * @param {Blob} blob
 * @param {number} page
 * @param {number} edge
 */
export function pdfRaster(blob, page, edge) {
  return withPages(blob, async (pages) => {
    await checkedSize(pages, page);
    return fromPage(() => pages.render(page, edge));
  });
}

/**
 * A stored PDF plan read again at its page.
 * @param {Blob} blob typed as PDF
 * @param {string} name
 * @param {number} page
 * @returns {Promise<Plan>}
 */
export function storedPdfPlan(blob, name, page) {
  return withPages(blob, (pages) => planOfPage(pages, blob, name, page));
}
