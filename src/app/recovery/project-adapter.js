// The recovery copy's only way to the project: what it listens to, reads and swaps in.
// Today's project has no change subscription, so changes are noticed by the edits' own input
// events and by a cheap comparison of the project every POLL_MS; nothing of the project is
// changed for this.
import { state, replaceProject, outputOptions } from '../project/index.js';
import { header } from '../project-data/index.js';

/** @typedef {import('../project/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../project/photo-item.js').ProjectData} ProjectData */

/**
 * Everything needed to rebuild the project. `blob`s are the photos' own bytes, shared.
 * @typedef {object} ProjectSnapshot
 * @property {import('../project/photo-item.js').ProjectHeader} header
 * @property {import('../project/photo-item.js').OutputOptions} options
 * @property {Blob | null} logo
 * @property {{ blob: Blob, caption: string, date: string, marks: any[] }[]} photos
 * @property {boolean} demo
 */

export const POLL_MS = 500;

/** @type {Set<() => void>} */
const listeners = new Set();
/** @type {string[] | null} */
let lastTexts = null;
/** @type {any[] | null} */
let lastRefs = null;
/** @type {ReturnType<typeof setInterval> | null} */
let poller = null;

// The photos of the last clean moment. Taking photos in adds them before `dirty` is set at the
// end of the batch; they count as changes from the first one on. Every write of `dirty` is
// watched, so that the moment a project becomes clean (saved, swapped in whole) is exact.
/** @type {Set<PhotoItem>} */
let cleanItems = new Set(state.photos);
let dirty = state.dirty;
Object.defineProperty(state, 'dirty', {
  get: () => dirty,
  set: (value) => {
    dirty = Boolean(value);
    if (!dirty) cleanItems = new Set(state.photos);
    if (listeners.size > 0) queueMicrotask(check);
  },
  enumerable: true,
  configurable: true,
});

/** True while the project holds changes that are not saved. */
export function isDirty() {
  return dirty || state.photos.some((item) => !cleanItems.has(item));
}

/** What a change of the project alters, in two cheap lists compared by value. */
function fingerprint() {
  const { project, location, date, author } = header();
  const { perPage, quality } = outputOptions();
  const texts = [project, location, date, author, String(perPage), quality, String(isDirty()), String(state.demo)];
  /** @type {any[]} */
  const refs = [state.logo, state.photos.length];
  for (const item of state.photos) {
    texts.push(item.caption);
    refs.push(item, item.marks);
  }
  return { texts, refs };
}

/** @param {any[] | null} a @param {any[]} b */
function same(a, b) {
  if (!a || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

function check() {
  const { texts, refs } = fingerprint();
  if (same(lastTexts, texts) && same(lastRefs, refs)) return;
  lastTexts = texts;
  lastRefs = refs;
  for (const listener of [...listeners]) listener();
}

/**
 * Calls `listener` after every change of the project (at most every POLL_MS, at once for typed
 * edits). Returns the function that ends the subscription.
 * @param {() => void} listener
 */
export function onProjectChange(listener) {
  if (listeners.size === 0) {
    const seen = fingerprint();
    lastTexts = seen.texts;
    lastRefs = seen.refs;
    poller = setInterval(check, POLL_MS);
    // The edit's own value is set when its input event runs; the comparison comes after it.
    document.addEventListener('input', onInput, true);
    document.addEventListener('change', onInput, true);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    if (poller) clearInterval(poller);
    poller = null;
    document.removeEventListener('input', onInput, true);
    document.removeEventListener('change', onInput, true);
  };
}

function onInput() {
  queueMicrotask(check);
}

/** @returns {ProjectSnapshot} */
export function snapshot() {
  return {
    header: header(),
    options: outputOptions(),
    logo: state.logo?.blob ?? null,
    photos: state.photos.map((item) => ({ blob: item.blob, caption: item.caption, date: item.date, marks: item.marks })),
    demo: state.demo,
  };
}

/**
 * Swaps a rebuilt project in, marked as unsaved.
 * @param {ProjectData} data
 * @param {PhotoItem[]} photos
 * @param {any} logo a LogoImage or null
 * @param {boolean} demo
 */
export function restoreProject(data, photos, logo, demo) {
  replaceProject(data, photos, logo, demo);
  state.dirty = true;
}
