// The plan's picture of the Word report: the plan as the PDF shows it, with its thin edge, each
// position's marker (the red wedge and circle with the dark outline, the number in white) drawn
// into the pixels, so that no reader of the file can move a marker off its place. Made on white
// and encoded as a new JPEG, as the report's photos are; its longer side is the level's edge.
import { MARKER_RED, MARKER_UNDER } from '../../model/index.js';
import { Picture, createSurface, context2d, encode, releaseSurface } from '../../media/index.js';
import { MARKER_OUTLINE, PLAN_EDGE, typography } from '../pdf/index.js';
import { colours } from './page.js';

/** @typedef {import('./plan-page.js').WordPlanLayout} PlanLayout */
/** @typedef {import('../pdf/report.js').QualityLevel} QualityLevel */
/** @typedef {import('../../media/image-meta/byte-window.js').ImageBytes} ImageBytes */
/** @typedef {{ jpeg: Uint8Array, w: number, h: number }} Image */

const FONT = 'Helvetica, Arial, "Liberation Sans", sans-serif';

/**
 * The plan's pictures at `levels` from one decoding at the longer edge `decodeEdge`.
 * @param {ImageBytes} raster the plan as a picture, upright
 * @param {readonly QualityLevel[]} levels
 * @param {number} decodeEdge
 * @param {(image: { w: number, h: number }) => PlanLayout} layoutOf the page's layout for a plan
 *   picture of that size
 * @returns {Promise<{ images: (Image | null)[], layout: PlanLayout }>} no image where the page has
 *   no room for the plan
 */
export async function planPictures(raster, levels, decodeEdge, layoutOf) {
  const { bitmap, full } = await new Picture(raster).uprightAt(decodeEdge);
  try {
    const layout = layoutOf({ w: full.width, h: full.height });
    const images = [];
    for (const level of levels) images.push(await drawn(bitmap, full, layout, level));
    return { images, layout };
  } finally {
    bitmap.close();
  }
}

/**
 * @param {ImageBitmap} bitmap
 * @param {{ width: number, height: number }} full the plan's size in pixels
 * @param {PlanLayout} layout
 * @param {QualityLevel} level
 * @returns {Promise<Image | null>}
 */
async function drawn(bitmap, full, layout, level) {
  const { frame, box, markers } = layout;
  if (!frame || !box) return null;
  // Pixels a point: the whole picture within the level's edge, the plan never enlarged.
  const scale = Math.min(level.edge / Math.max(box.w, box.h), full.width / frame.w);
  const w = Math.max(1, Math.round(box.w * scale));
  const h = Math.max(1, Math.round(box.h * scale));
  const surface = createSurface(w, h);
  try {
    const ctx = context2d(surface, { alpha: false });
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    // Points of the page to pixels of the picture.
    ctx.setTransform(scale, 0, 0, scale, -box.x * scale, -box.y * scale);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bitmap, frame.x, frame.y, frame.w, frame.h);
    // The PDF's thin edge around the plan, in its line colour.
    ctx.strokeStyle = `#${colours.line}`;
    ctx.lineWidth = PLAN_EDGE;
    ctx.strokeRect(frame.x, frame.y, frame.w, frame.h);
    const measure = typography();
    for (const { cx, cy, r, wedge, number } of markers) {
      ctx.save();
      ctx.translate(frame.x, frame.y);
      ctx.fillStyle = MARKER_RED;
      ctx.strokeStyle = MARKER_UNDER;
      ctx.lineWidth = MARKER_OUTLINE;
      ctx.lineJoin = 'round';
      const [a, tip, b] = wedge;
      ctx.beginPath();
      ctx.moveTo(a[0], a[1]);
      ctx.lineTo(tip[0], tip[1]);
      ctx.lineTo(b[0], b[1]);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(cx, cy, r, 0, 2 * Math.PI);
      ctx.fill();
      ctx.stroke();
      ctx.restore();
      if (number) {
        // Centred where the PDF centres it, whatever this engine's font measures.
        ctx.fillStyle = '#ffffff';
        ctx.font = `bold ${number.size}px ${FONT}`;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'alphabetic';
        ctx.fillText(number.value, number.x + measure.width(number.value, number.size, true) / 2, number.y);
      }
    }
    const blob = await encode(surface, 'image/jpeg', level.jpeg);
    if (!blob || blob.type !== 'image/jpeg') throw new Error('JPEG-Ausgabe nicht verfügbar.');
    return { jpeg: new Uint8Array(await blob.arrayBuffer()), w, h };
  } finally {
    releaseSurface(surface);
  }
}
