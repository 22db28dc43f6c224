// The logo commands: choosing, changing and removing the company logo.
import { state } from '../project/state.js';
import { run } from '../shell/run.js';
import { bindPicker } from '../intake/picker.js';
import { setLogo } from './logo-view.js';
import { parseLogo } from './parse-logo.js';

export const ADDING_LOGO = 'Logo hinzufügen …';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/**
 * Reads a chosen file as the new logo; if that fails, the previous logo stays.
 * @param {Blob} file
 * @param {() => void} remember
 */
export async function chooseLogo(file, remember) {
  await run(ADDING_LOGO, async () => {
    const image = await parseLogo(file, false);
    setLogo(image);
    state.dirty = true;
    remember();
  });
  // The busy dialog hands the focus back to "Firmenlogo hinzufügen", which a new logo has hidden;
  // keep keyboard users in place on "Ändern" instead of losing the focus.
  const active = document.activeElement;
  if (state.logo && (!active || active === document.body || active.getClientRects().length === 0)) {
    byId('change-logo')?.focus();
  }
}

/** @param {() => void} remember */
export function removeLogo(remember) {
  setLogo(null);
  state.dirty = true;
  remember();
  byId('choose-logo')?.focus();
}

/**
 * Wires "Firmenlogo hinzufügen", "Ändern", the remove button and the logo picker.
 * @param {() => void} remember
 */
export function bindLogo(remember) {
  const picker = /** @type {HTMLInputElement | null} */ (byId('logo-file'));
  if (!picker) return;
  bindPicker(picker, (files) => chooseLogo(files[0], remember));
  byId('choose-logo')?.addEventListener('click', () => picker.click());
  byId('change-logo')?.addEventListener('click', () => picker.click());
  byId('remove-logo')?.addEventListener('click', () => removeLogo(remember));
}
