// "PDF erstellen": the report written through a save target.
import { createPDF, MAIL_LIMIT, planEdge, reportRenderer, endPictureWorkers } from '../formats/index.js';
import { planRaster } from '../media/index.js';
import { readHeader } from './read-header.js';
import { state } from '../model/index.js';
import { run, progress, notify } from '../shell/index.js';
import { writeTo, inHost } from '../host/index.js';
import { savedActions } from './saved-actions.js';

export const CREATING = 'PDF erstellen …';
export const FINISHING = 'PDF speichern …';

/**
 * The report's renderer as this window uses it: in the host the photos are decoded at the size
 * the report asks for, which WebKitGTK does faster than a full-size decoding.
 */
export function windowRenderer() {
  return reportRenderer({ reduced: inHost() });
}

/**
 * What a report is made of at this moment: the checked project data, the logo, the options and
 * each photo's blob, marks, caption, date, name and turn. Fails with a `Notice` before any
 * dialog opens.
 */
export function reportInput() {
  const fields = readHeader();
  const { perPage, quality, cover, index } = state.options;
  const photos = state.photos.map((item) => ({
    blob: item.blob,
    marks: [...item.marks],
    caption: item.caption,
    date: item.date,
    name: item.name ?? '',
    turn: item.turn,
  }));
  return { ...fields, logo: state.logo?.blob ?? null, perPage, quality, cover, index, photos, plans: placedPlans() };
}

/**
 * The project's plans with the photos placed on them, each photo by its number in the list;
 * without plans none.
 * @returns {{ plan: import('../model/photo-item.js').Plan, name: string, width: number, height: number,
 *   positions: { number: number, x: number, y: number, angle: number }[] }[]}
 */
export function placedPlans() {
  const placed = new Map(state.plans.map((plan) => [plan, /** @type {{ number: number, x: number, y: number, angle: number }[]} */ ([])]));
  state.photos.forEach((item, i) => {
    const position = state.positionOf(item);
    if (position) placed.get(position.plan)?.push({ number: i + 1, x: position.x, y: position.y, angle: position.angle });
  });
  return state.plans.map((plan) => ({ plan, name: plan.name, width: plan.width, height: plan.height, positions: placed.get(plan) ?? [] }));
}

/**
 * The report input with the pictures of the plans that get a page, drawn at the size the
 * report's quality needs, one after the other.
 * @param {ReturnType<typeof reportInput>} input
 */
export async function withPlanPictures(input) {
  const edge = planEdge(input.quality);
  const plans = [];
  for (const { plan, ...shown } of input.plans) {
    plans.push(shown.positions.length > 0 ? { ...shown, raster: await planRaster(plan, edge) } : shown);
  }
  return { ...input, plans };
}

/** The task behind the button; its failures end in `run`'s notification. */
export async function createReport() {
  const input = reportInput();
  const { quality } = input;
  let length = 0;
  const renderer = await windowRenderer();
  let status;
  try {
    status = await writeTo('pdf', async (write) => {
      length = await createPDF(await withPlanPictures(input), write, (i, n) => progress(i < n ? CREATING : FINISHING, i, n), renderer);
    });
  } finally {
    await endPictureWorkers();
  }
  const actions = savedActions('pdf', status);
  if (quality === 'email' && length > MAIL_LIMIT) notify(`${status} ${tooLargeForMail(length)}`, { actions, persistent: true });
  else notify(status, { actions });
}

/**
 * What the notification adds when even the smallest images leave the report above the limit.
 * @param {number} length the file's size in bytes
 * @param {string} [file] the file as the sentence names it
 */
export function tooLargeForMail(length, file = 'Die PDF-Datei') {
  const mb = (Math.ceil(length / 100000) / 10).toLocaleString('de-DE', { minimumFractionDigits: 1 });
  return `${file} ist mit ${mb} MB größer als 10 MB, auch mit der kleinsten Bildgröße. Bitte teilen Sie die Fotos auf mehrere Berichte auf.`;
}

export function bindReport() {
  document.getElementById('pdf')?.addEventListener('click', () => run(CREATING, createReport));
}
