// Assembly of the A4 report. Photos are decoded one after another and every finished image goes
// to the sink at once, so neither a batch of full-size bitmaps nor the PDF lies in memory whole.
// No stored image byte reaches the file: each image is redrawn from pixels and encoded anew, so
// nothing of the source files' EXIF data (capture details, GPS) goes along.
import { Picture, createSurface, releaseSurface, encode, ENCODE_FAILED, captureTimeOf } from '../../media/index.js';
import { Pdf, FILE_HEADER } from './writer.js';
import { unicodeMap, fontDictionary } from './text.js';
import { typography } from './typography.js';
import { sheet, header, photoGrid, footer } from './layout.js';
import { drawMarks } from './draw-marks.js';
import { coverPage } from './cover.js';
import { indexPage, indexPageCount, rowsPerPage, INDEX_TITLE } from './photo-index.js';
import { reportPageCount } from './page-count.js';
import { photoEntryTitle, writeOutline, writeInfo } from './outline.js';
import { planPage, planPageSize, planTitle } from './plan-page.js';

/** @typedef {import('../../model/marks.js').Mark} Mark */
/** @typedef {import('./writer.js').Sink} Sink */
/** @typedef {import('../../media/image-meta/byte-window.js').ImageBytes} ImageBytes */
/** @typedef {{ edge: number, jpeg: number }} QualityLevel */
/** @typedef {{ id: number, w: number, h: number }} ImageRecord */

/**
 * What `encodeImage` makes images of.
 * @typedef {object} ImageRequest
 * @property {ImageBytes} bytes
 * @property {readonly Mark[] | null} [marks]
 * @property {readonly QualityLevel[]} levels
 * @property {number} [turn] the photo's own quarter turns
 * @property {number} [reduceTo] the longer edge to decode at; 0 or none: at full size
 */

/**
 * @typedef {object} ReportPhoto
 * @property {ImageBytes} blob the image as taken in
 * @property {readonly Mark[]} [marks]
 * @property {string} [caption]
 * @property {string} [date] YYYY-MM-DD or empty
 * @property {string} [name] the original file name, for the photo index
 * @property {number} [turn] quarter turns clockwise after the image's own orientation
 */

/**
 * A plan as the report shows it.
 * @typedef {object} ReportPlan
 * @property {string} name
 * @property {ImageBytes} [raster] the plan as a picture, upright, its longer side `planEdge` or
 *   more (the report reduces it as a photo); needed when it has positions
 * @property {number} width the plan's width as shown, any unit
 * @property {number} height its height in the same unit
 * @property {readonly { number: number, x: number, y: number, angle: number }[]} positions the
 *   photos placed on it: their numbers in the report (from 1), where and which way they look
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
 * @property {string} [quality] "compact", "standard", "high" or "email"
 * @property {boolean} [cover] a cover page first ("Deckblatt")
 * @property {boolean} [index] the photo index last ("Fotoverzeichnis")
 * @property {readonly ReportPlan[]} [plans] the project's plans; each with a photo's position gets
 *   a page after the cover page, and with any plan the index names each photo's
 * @property {Date} [created] when the report is made (cover page, document information); now
 */

/** Longest image side in pixels and JPEG quality of each level. */
export const qualityLevels = Object.freeze({
  compact: Object.freeze({ edge: 960, jpeg: 0.72 }),
  standard: Object.freeze({ edge: 1600, jpeg: 0.86 }),
  high: Object.freeze({ edge: 2400, jpeg: 0.94 }),
});

/** The most bytes a report made with the quality "email" may have. */
export const MAIL_LIMIT = 10000000;

/**
 * The levels "email" chooses from, largest first: the report's own levels, then two smaller ones
 * for projects that even "compact" leaves too large.
 */
export const mailLevels = Object.freeze([
  qualityLevels.high,
  qualityLevels.standard,
  qualityLevels.compact,
  Object.freeze({ edge: 800, jpeg: 0.62 }),
  Object.freeze({ edge: 640, jpeg: 0.5 }),
]);

/**
 * The longer side a plan's picture needs for a report of `quality`: its largest image size, for
 * "email" the largest of the levels it chooses from.
 * @param {string | undefined} quality
 */
export function planEdge(quality) {
  if (quality === 'email') return mailLevels[0].edge;
  return (Object.hasOwn(qualityLevels, quality ?? '') ? qualityLevels[/** @type {keyof typeof qualityLevels} */ (quality)] : qualityLevels.standard).edge;
}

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
 * The report images of one picture at several levels from a single decoding: each the upright
 * picture, reduced to the level's edge, marked at its own resolution, on white (transparency
 * comes out white), encoded as a new JPEG. The full-size bitmap is closed before any mark is
 * drawn or any JPEG encoded. With `reduceTo` the picture is decoded straight at that longer edge
 * (where an engine does that faster); the images keep the sizes of the full-size path, their
 * pixels may differ by a step, and they differ with the edge decoded at.
 * @param {ImageRequest} request
 * @returns {Promise<{ jpeg: Uint8Array, w: number, h: number }[]>}
 */
export async function encodeImage({ bytes, marks, levels, turn, reduceTo = 0 }) {
  const picture = new Picture(bytes, { turn });
  const decoded = reduceTo > 0 ? await picture.uprightAt(reduceTo) : null;
  /** @type {ImageBitmap | null} */
  let bitmap = decoded ? decoded.bitmap : await picture.upright();
  const full = decoded ? decoded.full : { width: bitmap.width, height: bitmap.height };
  /** @type {{ canvas: OffscreenCanvas | HTMLCanvasElement | null, ctx: any, w: number, h: number }[]} */
  const surfaces = [];
  try {
    for (const level of levels) {
      const { w, h } = reportSize(full.width, full.height, level.edge);
      /** @type {OffscreenCanvas | HTMLCanvasElement | null} */
      let canvas = null;
      /** @type {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null} */
      let ctx = null;
      try {
        canvas = createSurface(w, h);
        ctx = /** @type {any} */ (canvas.getContext('2d', { alpha: false }));
      } catch {
        ctx = null;
      }
      surfaces.push({ canvas, ctx, w, h });
      if (!ctx) throw new Error(ENCODE_FAILED);
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, w, h);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(bitmap, 0, 0, w, h);
    }
    // Only one full-size bitmap at a time, and not longer than needed.
    bitmap.close();
    bitmap = null;
    const images = [];
    for (const [i, level] of levels.entries()) {
      const { canvas, ctx, w, h } = surfaces[i];
      drawMarks(ctx, marks, w, h);
      const blob = await encode(/** @type {OffscreenCanvas | HTMLCanvasElement} */ (canvas), 'image/jpeg', level.jpeg);
      if (!blob || blob.type !== 'image/jpeg') throw new Error('JPEG-Ausgabe nicht verfügbar.');
      releaseSurface(canvas);
      images.push({ jpeg: new Uint8Array(await blob.arrayBuffer()), w, h });
    }
    return images;
  } finally {
    bitmap?.close();
    for (const { canvas } of surfaces) releaseSurface(canvas);
  }
}

/**
 * Writes one image object, made by `encodeImage` at one level.
 * @param {Pdf} pdf
 * @param {{ jpeg: Uint8Array, w: number, h: number }} image
 * @returns {Promise<ImageRecord>}
 */
async function writeImage(pdf, { jpeg, w, h }) {
  const id = await pdf.stream(
    `/Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode`,
    jpeg,
  );
  return { id, w, h };
}

/**
 * The SHA-256 of image bytes as 64 lowercase hexadecimal digits.
 * @param {ImageBytes} bytes
 */
export async function fingerprint(bytes) {
  const data = /** @type {BufferSource} */ (bytes instanceof Blob ? await bytes.arrayBuffer() : bytes);
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * Makes the report images at a level: the logo, photo `i`, plan `p` of the plans with a page.
 * @typedef {object} ImageSource
 * @property {(level: QualityLevel) => Promise<{ jpeg: Uint8Array, w: number, h: number }>} logo
 * @property {(i: number, level: QualityLevel) => Promise<{ jpeg: Uint8Array, w: number, h: number }>} photo
 * @property {(p: number, level: QualityLevel) => Promise<{ jpeg: Uint8Array, w: number, h: number }>} plan
 */

/**
 * The plans that get a page: those with at least one photo's position, in their order.
 * @param {ReportInput} input
 * @returns {ReportPlan[]}
 */
export function plansShown(input) {
  return Array.isArray(input.plans) ? input.plans.filter((plan) => Array.isArray(plan.positions) && plan.positions.length > 0) : [];
}

/**
 * What the photo index says of the plans: whether it has the column "Plan" (the project has a
 * plan) and the name of the plan each photo number lies on.
 * @param {ReportInput} input
 */
export function indexPlans(input) {
  const withPlans = Array.isArray(input.plans) && input.plans.length > 0;
  /** @type {Map<number, string>} */
  const planOf = new Map();
  for (const plan of withPlans ? /** @type {readonly ReportPlan[]} */ (input.plans) : []) {
    for (const position of plan.positions ?? []) planOf.set(position.number, plan.name);
  }
  return { withPlans, planOf };
}

/**
 * Makes one picture's images at `levels`, as `encodeImage` does. A maker that decodes pictures
 * reduced decodes them at the longer edge `decodeEdge`, so that the images of one level are the
 * same bytes whichever levels are asked for with them.
 * @typedef {(asked: { bytes: ImageBytes, marks: readonly Mark[] | null | undefined, levels: readonly QualityLevel[],
 *   turn?: number, decodeEdge: number }) => Promise<{ jpeg: Uint8Array, w: number, h: number }[]>} ImageMaker
 */

/**
 * Where the report images are made: `images` makes them (elsewhere, perhaps, such as in a
 * worker), and `atOnce` says how many photos may be under way together. Results are always taken
 * in page order, so the file is the same whatever these are.
 * @typedef {{ images: ImageMaker, atOnce: number }} Renderer
 */

/** One photo after the other, here, each decoded at full size. @type {Renderer} */
export const HERE = Object.freeze({
  images: ({ bytes, marks, levels, turn }) => encodeImage({ bytes, marks, levels, turn }),
  atOnce: 1,
});

/**
 * The images of `photos` at `levels`, each photo decoded for `decodeEdge`, made by `renderer` up
 * to `atOnce` photos ahead of the one asked for: photos are asked for in order, each once.
 * @param {Renderer} renderer
 * @param {readonly ReportPhoto[]} photos
 * @param {readonly QualityLevel[]} levels
 * @param {number} decodeEdge
 * @returns {(i: number) => Promise<{ jpeg: Uint8Array, w: number, h: number }[]>}
 */
export function photosAhead(renderer, photos, levels, decodeEdge) {
  /** @type {Map<number, Promise<{ value?: { jpeg: Uint8Array, w: number, h: number }[], error?: unknown }>>} */
  const started = new Map();
  let next = 0;
  const start = (/** @type {number} */ i) => {
    const photo = photos[i];
    // Settled at once: a photo made ahead whose turn never comes (the report failed) stays quiet.
    started.set(i, renderer.images({ bytes: photo.blob, marks: photo.marks, levels, turn: photo.turn, decodeEdge }).then((value) => ({ value }), (error) => ({ error })));
  };
  return async (i) => {
    next = Math.max(next, i);
    while (next < photos.length && next < i + Math.max(1, renderer.atOnce)) start(next++);
    if (!started.has(i)) start(i);
    const outcome = /** @type {Promise<{ value?: any, error?: unknown }>} */ (started.get(i));
    started.delete(i);
    const { value, error } = await outcome;
    if (error !== undefined || !value) throw error;
    return value;
  };
}

/**
 * Lays the whole report out and writes it to `sink`.
 * @param {ReportInput} input
 * @param {QualityLevel} level
 * @param {ImageSource} images
 * @param {(i: number) => Promise<{ time: string, fingerprint: string }>} facts what the index shows
 *   of photo i beyond its record
 * @param {Sink} sink
 * @param {(i: number, n: number) => unknown} [progress]
 * @returns {Promise<number>}
 */
async function assemble(input, level, images, facts, sink, progress) {
  const photos = input.photos;
  const perPage = input.perPage === 4 ? 4 : 2;
  const withCover = input.cover === true;
  const withIndex = input.index === true;
  const created = input.created instanceof Date && !Number.isNaN(input.created.getTime()) ? input.created : new Date();
  const n = photos.length;
  const typo = typography();
  const pdf = new Pdf(sink);
  const fields = { project: input.project, location: input.location, date: input.date, author: input.author };

  await pdf.write(FILE_HEADER);
  const cmap = await pdf.stream('', unicodeMap());
  const regular = await pdf.add(fontDictionary('Helvetica', cmap));
  const bold = await pdf.add(fontDictionary('Helvetica-Bold', cmap));
  const mono = withIndex ? await pdf.add(fontDictionary('Courier', cmap)) : 0;
  const pages = pdf.reserve();
  const logo = input.logo ? await writeImage(pdf, await images.logo(logoLevel)) : null;
  const plans = plansShown(input);

  // The header's height depends on the project data alone: the index pages are counted up front.
  const indexTop = withIndex ? header(sheet(typo), fields, logo) : 0;
  const indexPages = withIndex ? indexPageCount(n, indexTop) : 0;
  const pageCount = reportPageCount(fields, { photos: n, perPage, cover: withCover, index: withIndex, logo: logo !== null, plans: plans.length });
  const fonts = `/R ${regular} 0 R /B ${bold} 0 R${mono ? ` /C ${mono} 0 R` : ''}`;

  /** @type {number[]} */
  const kids = [];
  /** @type {{ title: string, page: number }[]} */
  const outline = [];
  /**
   * @param {import('./layout.js').Sheet} page
   * @param {ImageRecord[]} pictures
   */
  async function writePage(page, pictures) {
    const xobjects = pictures.map((im) => `/I${im.id} ${im.id} 0 R`).join(' ');
    const contents = await pdf.stream('', page.commands.join('\n'));
    const object = await pdf.add(
      `<< /Type /Page /Parent ${pages} 0 R /MediaBox [0 0 ${page.size.width} ${page.size.height}]\n` +
        `/Resources << /Font << ${fonts} >> /XObject << ${xobjects} >> >>\n` +
        `/Contents ${contents} 0 R >>`,
    );
    kids.push(object);
    return object;
  }

  if (withCover) {
    const page = sheet(typo);
    coverPage(page, fields, logo, photos.map((p) => p.date ?? ''), created);
    footer(page, 1, pageCount, n);
    outline.push({ title: 'Deckblatt', page: await writePage(page, logo ? [logo] : []) });
  }

  for (const [p, plan] of plans.entries()) {
    const page = sheet(typo, planPageSize(plan));
    const top = header(page, fields, logo);
    const image = await writeImage(pdf, await images.plan(p, level));
    planPage(page, top, plan.name, image, plan.positions);
    footer(page, kids.length + 1, pageCount, n);
    outline.push({ title: planTitle(plan.name), page: await writePage(page, logo ? [logo, image] : [image]) });
  }

  for (let start = 0; start < n; start += perPage) {
    const page = sheet(typo);
    const top = header(page, fields, logo);
    const entries = [];
    const pictures = logo ? [logo] : [];
    for (let i = start; i < Math.min(start + perPage, n); i++) {
      const photo = photos[i];
      await progress?.(i, n);
      const image = await writeImage(pdf, await images.photo(i, level));
      pictures.push(image);
      entries.push({ image, caption: photo.caption, date: photo.date });
    }
    photoGrid(page, entries, start, top, perPage);
    footer(page, kids.length + 1, pageCount, n);
    const object = await writePage(page, pictures);
    for (let i = start; i < Math.min(start + perPage, n); i++) {
      outline.push({ title: photoEntryTitle(typo, i + 1, photos[i].caption), page: object });
    }
  }

  if (withIndex) {
    const { withPlans, planOf } = indexPlans(input);
    const perIndexPage = rowsPerPage(indexTop);
    for (let p = 0; p < indexPages; p++) {
      const from = p * perIndexPage;
      const rows = [];
      for (let i = from; i < Math.min(from + perIndexPage, n); i++) {
        const photo = photos[i];
        rows.push({ caption: photo.caption, date: photo.date, name: photo.name, plan: planOf.get(i + 1) ?? '', ...(await facts(i)) });
      }
      const page = sheet(typo);
      const top = header(page, fields, logo);
      indexPage(page, top, rows, from, p === indexPages - 1, withPlans);
      footer(page, kids.length + 1, pageCount, n);
      const object = await writePage(page, logo ? [logo] : []);
      if (p === 0) outline.push({ title: INDEX_TITLE, page: object });
    }
  }

  await progress?.(n, n);
  await pdf.put(pages, `<< /Type /Pages /Count ${pageCount} /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] >>`);
  if (!withCover && !withIndex) {
    const catalog = await pdf.add(`<< /Type /Catalog /Lang (de-DE) /Pages ${pages} 0 R >>`);
    return pdf.finish(catalog);
  }
  const outlines = await writeOutline(pdf, outline);
  const info = await writeInfo(pdf, fields, created);
  const catalog = await pdf.add(`<< /Type /Catalog /Lang (de-DE) /Pages ${pages} 0 R /Outlines ${outlines} 0 R /PageMode /UseOutlines >>`);
  return pdf.finish(catalog, info);
}

/**
 * Builds the whole report and hands it to `sink` piece by piece. With the quality "email" every
 * photo and every plan with a page is first encoded at every level of `mailLevels` and only
 * measured; the largest level whose whole file stays within `MAIL_LIMIT` is then written (or the
 * smallest, when none does: the returned length tells).
 * @param {ReportInput} input
 * @param {Sink} sink
 * @param {(i: number, n: number) => unknown} [progress] before each photo (i = its index) and once
 *   with i = n before the closing objects; with "email", the measuring counts as n more steps first
 * @param {Renderer} [renderer] where the images are made; by default here, one after the other
 * @returns {Promise<number>} the PDF's length in bytes
 */
export async function createPDF(input, sink, progress, renderer = HERE) {
  const photos = input?.photos;
  if (!Array.isArray(photos) || photos.length === 0) throw new Error('Bitte fügen Sie zuerst Fotos hinzu.');
  const n = photos.length;
  const created = input.created instanceof Date ? input.created : new Date();
  const report = { ...input, created };
  /** @type {Map<number, Promise<{ time: string, fingerprint: string }>>} */
  const known = new Map();
  const facts = (/** @type {number} */ i) => {
    let pending = known.get(i);
    if (!pending) {
      const photo = photos[i];
      pending = Promise.all([captureTimeOf(photo.blob, photo.date ?? ''), fingerprint(photo.blob)])
        .then(([time, print]) => ({ time, fingerprint: print }));
      known.set(i, pending);
    }
    return pending;
  };
  const plans = plansShown(input);
  /**
   * Plan `p`'s images at `levels`, decoded for `decodeEdge`: a plan is reduced, put on white and
   * encoded as a photo is, without marks (its markers are drawn on the page).
   * @param {number} p
   * @param {readonly QualityLevel[]} levels
   * @param {number} decodeEdge
   */
  const planImages = (p, levels, decodeEdge) => renderer.images({ bytes: /** @type {ImageBytes} */ (plans[p].raster), marks: [], levels, decodeEdge });
  /**
   * The images at one level, photos made ahead in page order, each photo and plan decoded for
   * `decodeEdge`.
   * @param {QualityLevel} level
   * @param {number} decodeEdge
   * @returns {ImageSource}
   */
  const encodedAt = (level, decodeEdge) => {
    const photo = photosAhead(renderer, photos, [level], decodeEdge);
    return {
      logo: async (asked) => (await renderer.images({ bytes: /** @type {ImageBytes} */ (input.logo), marks: [], levels: [asked], decodeEdge: asked.edge }))[0],
      photo: async (i) => (await photo(i))[0],
      plan: async (p) => (await planImages(p, [level], decodeEdge))[0],
    };
  };

  if (input.quality !== 'email') {
    const level = Object.hasOwn(qualityLevels, input.quality ?? '') ? qualityLevels[input.quality] : qualityLevels.standard;
    return assemble(report, level, encodedAt(level, level.edge), facts, sink, progress);
  }

  // Measuring: the sizes every photo's JPEG has at every level, from one decoding each. The
  // writing decodes at the same size, so that it writes the very images measured.
  const decodeEdge = mailLevels[0].edge;
  /** @type {{ w: number, h: number, size: number }[][]} */
  const sizes = [];
  const measured = photosAhead(renderer, photos, mailLevels, decodeEdge);
  for (let i = 0; i < n; i++) {
    await progress?.(i, 2 * n);
    const images = await measured(i);
    sizes.push(images.map(({ jpeg, w, h }) => ({ w, h, size: jpeg.length })));
  }
  // The plans count as the photos do, at every level.
  /** @type {{ w: number, h: number, size: number }[][]} */
  const planSizes = [];
  for (let p = 0; p < plans.length; p++) {
    planSizes.push((await planImages(p, mailLevels, decodeEdge)).map(({ jpeg, w, h }) => ({ w, h, size: jpeg.length })));
  }
  const logo = input.logo ? (await renderer.images({ bytes: input.logo, marks: [], levels: [logoLevel], decodeEdge: logoLevel.edge }))[0] : null;
  const largest = Math.max(logo?.jpeg.length ?? 0, ...sizes.flat().map((s) => s.size), ...planSizes.flat().map((s) => s.size));
  const filler = new Uint8Array(largest);
  // The whole file at each level, laid out with stand-ins of the measured sizes.
  let chosen = mailLevels.length - 1;
  for (let l = 0; l < mailLevels.length - 1; l++) {
    /** @param {{ w: number, h: number, size: number }} measure */
    const standInOf = ({ w, h, size }) => ({ jpeg: filler.subarray(0, size), w, h });
    /** @type {ImageSource} */
    const standIn = {
      logo: async () => /** @type {{ jpeg: Uint8Array, w: number, h: number }} */ (logo),
      photo: async (i) => standInOf(sizes[i][l]),
      plan: async (p) => standInOf(planSizes[p][l]),
    };
    const length = await assemble(report, mailLevels[l], standIn, facts, () => {}, undefined);
    if (length <= MAIL_LIMIT) {
      chosen = l;
      break;
    }
  }
  const onward = progress && ((/** @type {number} */ i, /** @type {number} */ total) => progress(total + i, 2 * total));
  return assemble(report, mailLevels[chosen], encodedAt(mailLevels[chosen], decodeEdge), facts, sink, onward);
}
