// The logo commands: choosing, changing and removing the company logo.
import { state } from '../../model/index.js';
import { run } from '../../shell/index.js';
import { bindPicker } from '../../flows/index.js';
import { setLogo } from './logo-view.js';
import { parseLogo } from '../../media/index.js';

export const ADDING_LOGO = 'Logo hinzufügen …';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/**
 * Reads a chosen file as the new logo; if that fails, the previous logo stays.
 * @param {Blob} file
 */
export async function chooseLogo(file) {
  await run(ADDING_LOGO, async () => {
    setLogo(await parseLogo(file));
  });
  // The busy dialog hands the focus back to "Firmenlogo hinzufügen", which a new logo has hidden;
  // keep keyboard users in place on "Ändern" instead of losing the focus.
  const active = document.activeElement;
  if (state.logo && (!active || active === document.body || active.getClientRects().length === 0)) {
    byId('change-logo')?.focus();
  }
}

export function removeLogo() {
  setLogo(null);
  byId('choose-logo')?.focus();
}

/** Wires "Firmenlogo hinzufügen", "Ändern", the remove button and the logo picker. */
export function bindLogo() {
  const picker = /** @type {HTMLInputElement | null} */ (byId('logo-file'));
  if (!picker) return;
  bindPicker(picker, (files) => chooseLogo(files[0]));
  byId('choose-logo')?.addEventListener('click', () => picker.click());
  byId('change-logo')?.addEventListener('click', () => picker.click());
  byId('remove-logo')?.addEventListener('click', () => removeLogo());
}
