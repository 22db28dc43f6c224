// Preparing the project data at start: today's date, then what the local memory holds.
import { run, getStored } from '../../shell/index.js';
import { check, today, state, HEADER_KEYS, cleanText, validHeader } from '../../model/index.js';
import { showHeader } from './fields.js';
import { MEMORY_KEY } from './memory.js';
import { parseLogo } from '../../media/index.js';

export const LOADING = 'Projektdaten laden …';
export const RESTORE_FAILED = 'Gespeicherte Projektdaten konnten nicht geladen werden.';

const RECORD_KEYS = [...HEADER_KEYS, 'logo'];

/** @param {unknown} value an object with exactly the keys of the record, in any order */
function isRecord(value) {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  return keys.length === RECORD_KEYS.length && RECORD_KEYS.every((key) => Object.hasOwn(value, key));
}

/** @param {string} text */
async function restore(text) {
  let record = null;
  try {
    record = JSON.parse(text);
  } catch {
    // Text that is no JSON fails the test below like any other broken record.
  }
  check(isRecord(record), RESTORE_FAILED);
  // A text kept by an earlier version may hold what a field can no longer hold: cleaned as if
  // it had been pasted.
  for (const key of ['project', 'location', 'author']) {
    if (typeof record[key] === 'string') record[key] = cleanText(record[key], true);
  }
  check(validHeader(record), RESTORE_FAILED);
  const image = await parseLogo(record.logo, { embedded: true });
  // The remembered date replaces today's, also when it is empty. Restoring is no change.
  showHeader(record, image);
}

let started = false;

/** Puts today's date in and restores the local memory; once, as the last step of the start. */
export async function init() {
  if (started) return;
  started = true;
  // Today's date is no change of the project either.
  state.preset({ header: { ...state.header, date: today() } });
  const stored = getStored(MEMORY_KEY);
  if (stored === null) return;
  await run(LOADING, () => restore(stored));
}
