// The PDF output options: the "Fotos pro Seite" switch and the "Qualität" selector.
import { state } from './state.js';
import { syncCount } from './photo-list.js';

/** @typedef {import('./photo-item.js').OutputOptions} OutputOptions */

export const QUALITIES = /** @type {const} */ (['compact', 'standard', 'high']);

/** @returns {HTMLInputElement[]} the two radio buttons of the switch */
function perPageInputs() {
  return /** @type {HTMLInputElement[]} */ ([...document.querySelectorAll('input[name="per-page"]')]);
}

function qualitySelect() {
  return /** @type {HTMLSelectElement | null} */ (document.getElementById('quality'));
}

/** @returns {OutputOptions} the current options, read from the controls */
export function outputOptions() {
  const checked = perPageInputs().find((input) => input.checked);
  const quality = qualitySelect()?.value;
  return {
    perPage: checked?.value === '2' ? 2 : 4,
    quality: QUALITIES.includes(/** @type {any} */ (quality)) ? /** @type {OutputOptions['quality']} */ (quality) : 'standard',
  };
}

/**
 * Sets both controls. Values other than the known ones fall back to the defaults.
 * @param {{ perPage?: number, quality?: string }} data
 */
export function syncOptions(data) {
  const perPage = data?.perPage === 2 ? '2' : '4';
  for (const input of perPageInputs()) input.checked = input.value === perPage;
  const select = qualitySelect();
  if (select) select.value = QUALITIES.includes(/** @type {any} */ (data?.quality)) ? data.quality : 'standard';
}

/** Any change of an option is a change of the project and may change the page estimate. */
export function bindOptions() {
  const changed = () => {
    state.dirty = true;
    syncCount();
  };
  for (const input of perPageInputs()) input.addEventListener('change', changed);
  qualitySelect()?.addEventListener('change', changed);
}
