// Assembly of the A4 report. Photos are decoded one after another and every finished image goes
// to the sink at once, so neither a batch of full-size bitmaps nor the PDF lies in memory whole.
// No stored image byte reaches the file: each image is redrawn from pixels and encoded anew, so
// nothing of the source files' EXIF data (capture details, GPS) goes along.
import { displayBitmap, surface } from '../image-meta/index.js';
import { Pdf, FILE_HEADER } from './writer.js';
import { unicodeMap, fontDictionary } from './text.js';
import { typography } from './typography.js';
import { A4, sheet, header, photoGrid, footer } from './layout.js';
import { drawMarks } from './draw-marks.js';

/** @typedef {import('./marks.js').Mark} Mark */
/** @typedef {import('./writer.js').Sink} Sink */
/** @typedef {import('../image-meta/byte-window.js').ImageBytes} ImageBytes */
/** @typedef {{ edge: number, jpeg: number }} QualityLevel */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */

/**
 * @typedef {object} ReportPhoto
 * @property {ImageBytes} blob the image as taken in
 * @property {readonly Mark[]} [marks]
 * @property {string} [caption]
 * @property {string} [date] YYYY-MM-DD or empty
 * @property {number} [turn] quarter turns clockwise after the image's own orientation
 */

/**
 * @typedef {object} ReportInput
 * @property {string} [project]
 * @property {string} [location]
 * @property {string} [date]
 * @property {string} [author]
 * @property {ImageBytes | null} [logo] the prepared logo's image data
 * @property {ReportPhoto[]} photos in page order
 * @property {number} [perPage] 2 or 4
 * @property {string} [quality] "compact", "standard" or "high"
 */

/** Longest image side in pixels and JPEG quality of each level. */
export const qualityLevels = Object.freeze({
  compact: Object.freeze({ edge: 960, jpeg: 0.72 }),
  standard: Object.freeze({ edge: 1600, jpeg: 0.86 }),
  high: Object.freeze({ edge: 2400, jpeg: 0.94 }),
});

/** The logo's own level, whatever quality the report uses. */
export const logoLevel = Object.freeze({ edge: 640, jpeg: 0.94 });

/**
 * The pixel size of a report image: reduced so that the longer side is at most `edge`, never
 * enlarged, never 0. Worked out from whole-pixel products rather than a rounded scale factor,
 * so that an exact half (297 × 960 / 1408 = 202.5) rounds up as it should.
 * @param {number} width
 * @param {number} height
 * @param {number} edge
 * @returns {{ w: number, h: number }}
 */
export function reportSize(width, height, edge) {
  const longer = Math.max(width, height);
  const fit = (/** @type {number} */ side) =>
    Math.max(1, Math.round(longer > edge ? (side * edge) / longer : side));
  return { w: fit(width), h: fit(height) };
}

/**
 * @param {OffscreenCanvas | HTMLCanvasElement} canvas
 * @param {number} quality
 * @returns {Promise<Blob | null>}
 */
function encodeJpeg(canvas, quality) {
  if ('convertToBlob' in canvas) return canvas.convertToBlob({ type: 'image/jpeg', quality });
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality));
}

/**
 * Writes one image object: the upright picture, reduced to the level's edge, marked at its own
 * resolution, on white (transparency comes out white), as a new JPEG.
 * @param {Pdf} pdf
 * @param {ImageBytes} bytes
 * @param {readonly Mark[] | null | undefined} marks
 * @param {QualityLevel} level
 * @param {number} [turn] the photo's own quarter turns
 * @returns {Promise<ImageRecord>}
 */
export async function imageObject(pdf, bytes, marks, level, turn = 0) {
  /** @type {ImageBitmap | null} */
  let bitmap = await displayBitmap(bytes, turn);
  /** @type {OffscreenCanvas | HTMLCanvasElement | null} */
  let canvas = null;
  /** @type {Uint8Array} */
  let jpeg;
  let w;
  let h;
  try {
    ({ w, h } = reportSize(bitmap.width, bitmap.height, level.edge));
    /** @type {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null} */
    let ctx = null;
    try {
      canvas = surface(w, h);
      ctx = /** @type {any} */ (canvas.getContext('2d', { alpha: false }));
    } catch {
      ctx = null;
    }
    if (!ctx) throw new Error('Das Bild konnte nicht verarbeitet werden.');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bitmap, 0, 0, w, h);
    // Only one full-size bitmap at a time, and not longer than needed.
    bitmap.close();
    bitmap = null;
    drawMarks(ctx, marks, w, h);
    const blob = await encodeJpeg(canvas, level.jpeg);
    if (!blob || blob.type !== 'image/jpeg') throw new Error('JPEG-Ausgabe nicht verfügbar.');
    canvas.width = 0;
    canvas.height = 0;
    jpeg = new Uint8Array(await blob.arrayBuffer());
  } finally {
    bitmap?.close();
    if (canvas) {
      canvas.width = 0;
      canvas.height = 0;
    }
  }
  const id = await pdf.stream(
    `/Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`,
    jpeg,
  );
  return { id, w, h };
}

/**
 * Builds the whole report and hands it to `sink` piece by piece.
 * @param {ReportInput} input
 * @param {Sink} sink
 * @param {(i: number, n: number) => unknown} [progress] before each photo (i = its index) and once
 *   with i = n before the closing objects
 * @returns {Promise<number>} the PDF's length in bytes
 */
export async function createPDF(input, sink, progress) {
  const photos = input?.photos;
  if (!Array.isArray(photos) || photos.length === 0) throw new Error('Bitte fügen Sie zuerst Fotos hinzu.');
  const perPage = input.perPage === 4 ? 4 : 2;
  const level = Object.hasOwn(qualityLevels, input.quality ?? '') ? qualityLevels[input.quality] : qualityLevels.standard;
  const n = photos.length;
  const pageCount = Math.ceil(n / perPage);
  const typo = typography();
  const pdf = new Pdf(sink);

  await pdf.write(FILE_HEADER);
  const cmap = await pdf.stream('', unicodeMap());
  const regular = await pdf.add(fontDictionary('Helvetica', cmap));
  const bold = await pdf.add(fontDictionary('Helvetica-Bold', cmap));
  const pages = pdf.reserve();
  const logo = input.logo ? await imageObject(pdf, input.logo, [], logoLevel) : null;
  const fields = { project: input.project, location: input.location, date: input.date, author: input.author };

  /** @type {string[]} */
  const kids = [];
  for (let first = 0; first < n; first += perPage) {
    const page = sheet(typo);
    const top = header(page, fields, logo);
    const entries = [];
    const images = logo ? [logo] : [];
    for (let i = first; i < Math.min(first + perPage, n); i++) {
      const photo = photos[i];
      await progress?.(i, n);
      const image = await imageObject(pdf, photo.blob, photo.marks, level, photo.turn ?? 0);
      images.push(image);
      entries.push({ image, caption: photo.caption, date: photo.date });
    }
    photoGrid(page, entries, first, top, perPage);
    footer(page, kids.length + 1, pageCount, n);
    const xobjects = images.map((im) => `/I${im.id} ${im.id} 0 R`).join(' ');
    const contents = await pdf.stream('', page.commands.join('\n'));
    const object = await pdf.add(
      `<< /Type /Page /Parent ${pages} 0 R /MediaBox [0 0 ${A4.width} ${A4.height}]\n` +
        `/Resources << /Font << /R ${regular} 0 R /B ${bold} 0 R >> /XObject << ${xobjects} >> >>\n` +
        `/Contents ${contents} 0 R >>`,
    );
    kids.push(`${object} 0 R`);
  }
  await progress?.(n, n);
  await pdf.put(pages, `<< /Type /Pages /Count ${pageCount} /Kids [${kids.join(' ')}] >>`);
  const catalog = await pdf.add(`<< /Type /Catalog /Lang (de-DE) /Pages ${pages} 0 R >>`);
  return pdf.finish(catalog);
}
