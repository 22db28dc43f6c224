// "Nach Aufnahmezeit sortieren": the photos in the order they were taken, as one step. The keys
// are read from the photos' bytes (their names where the bytes hold no date) before anything moves.
import { captureKey } from '../../media/index.js';
import { notify, running, modalOpen } from '../../shell/index.js';
import { state } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/** @param {number} sorted @param {number} keyless */
export function sortedText(sorted, keyless) {
  if (sorted === 0) return 'Kein Foto hat eine Aufnahmezeit.';
  const head = `${sorted} ${sorted === 1 ? 'Foto' : 'Fotos'} nach Aufnahmezeit sortiert.`;
  if (keyless === 0) return head;
  return `${head} ${keyless} ohne Aufnahmezeit ${keyless === 1 ? 'steht' : 'stehen'} am Ende.`;
}

/** A sort is reading its keys. */
let reading = false;

/** Sorts the listed photos by capture time and says how; the focus stays where it is. */
export async function sortByTime() {
  if (reading || running || modalOpen() || state.photos.length === 0) return;
  reading = true;
  /** @type {Map<PhotoItem, string>} */
  const keys = new Map();
  try {
    await Promise.all(state.photos.map(async (item) => {
      keys.set(item, await captureKey(item).catch(() => ''));
    }));
  } finally {
    reading = false;
  }
  // Photos that came while the keys were read have none yet and stay at the end.
  state.sortByKey(keys);
  const sorted = state.photos.filter((item) => keys.get(item)).length;
  notify(sortedText(sorted, state.photos.length - sorted));
}

/** Wires the header's button; once at start. */
export function bindSortButton() {
  document.getElementById('sort-by-time')?.addEventListener('click', () => {
    sortByTime();
  });
}
