// The local memory: the project data and the logo kept between runs in the local store.
import { state, validHeader } from '../../model/index.js';
import { setStored, notify } from '../../shell/index.js';
import { header } from './fields.js';

export const MEMORY_KEY = 'SplwbzgHcutrf:i5:pnzo';
export const MEMORY_FAILED = 'Lokales Merken ist nicht möglich. Speichern Sie Ihr Projekt als Datei.';

/** The user has already been told in this run that remembering failed. */
let warned = false;

/**
 * Writes the current data and logo, except while the example is open or the data are invalid.
 * A store that refuses is reported once per run; nothing else changes.
 */
export function remember() {
  if (state.demo) return;
  const { project, location, date, author } = header();
  if (!validHeader({ project, location, date, author })) return;
  const record = JSON.stringify({ project, location, date, author, logo: state.logo?.src ?? null });
  if (setStored(MEMORY_KEY, record)) return;
  if (!warned) notify(MEMORY_FAILED, { persistent: true });
  warned = true;
}

/** The memory follows every accepted change of the data or the logo and every swap of the project. */
export function bindMemory() {
  state.subscribe((change) => {
    if (change.kind === 'field' || change.kind === 'logo' || change.kind === 'replace') remember();
  });
}
