// A worker of the picture pool: one job at a time (the pool hands it the next only after the
// answer), so that it holds at most one full-size decoded picture. Made where workers have
// drawing surfaces of their own; it says first whether this one has.
import { performHere } from './jobs.js';
import { Notice } from '../../model/index.js';

/** @typedef {import('./jobs.js').Job} Job */

const scope = /** @type {any} */ (self);

/**
 * The marks' typeface, as the page's style sheet declares it: a worker sees none of the page's
 * fonts, and a label drawn in another face would change the report's pixels.
 */
async function loadMarkFont() {
  if (typeof FontFace !== 'function' || !scope.fonts) return false;
  const url = new URL('./fonts/Inter-var-latin.woff2', import.meta.url);
  const face = new FontFace('Inter', `url("${url}") format("woff2")`, { weight: '100 900', style: 'normal' });
  scope.fonts.add(face);
  await face.load();
  return true;
}

/** Whether this worker can decode, draw and encode: checked once, on a 1 × 1 surface. */
async function capable() {
  if (typeof OffscreenCanvas !== 'function' || typeof createImageBitmap !== 'function') return false;
  if (!(await loadMarkFont().catch(() => false))) return false;
  const surface = new OffscreenCanvas(1, 1);
  try {
    const ctx = surface.getContext('2d');
    if (!ctx) return false;
    ctx.fillRect(0, 0, 1, 1);
    const blob = await surface.convertToBlob({ type: 'image/jpeg' });
    (await createImageBitmap(blob)).close();
    return blob.size > 0;
  } catch {
    return false;
  } finally {
    surface.width = 0;
    surface.height = 0;
  }
}

scope.addEventListener('message', async (/** @type {MessageEvent} */ event) => {
  const { id, job } = event.data ?? {};
  if (typeof id !== 'number' || !job) return;
  try {
    const result = await performHere(job);
    // The report's JPEG bytes move to the page instead of being copied.
    const transfer = job.kind === 'report' ? result.map((/** @type {any} */ image) => image.jpeg.buffer) : [];
    scope.postMessage({ id, result }, transfer);
  } catch (error) {
    // A Notice's message is shown to the user as it is; any other failure keeps its text.
    const message = error instanceof Error ? error.message : String(error);
    scope.postMessage({ id, failure: { message, notice: error instanceof Notice } });
  }
});

capable().then((ready) => scope.postMessage({ ready }));
