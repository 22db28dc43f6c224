// The PDF output controls, "Fotos pro Seite" and "Qualität": they show the model's options and
// hand every change to it.
import { state } from '../project/index.js';

/** @typedef {import('../project/photo-item.js').OutputOptions} OutputOptions */

/** @returns {HTMLInputElement[]} the two radio buttons of the switch */
function perPageInputs() {
  return /** @type {HTMLInputElement[]} */ ([...document.querySelectorAll('input[name="per-page"]')]);
}

function qualitySelect() {
  return /** @type {HTMLSelectElement | null} */ (document.getElementById('quality'));
}

/** @returns {OutputOptions} the project's current options */
export function outputOptions() {
  return state.options;
}

/**
 * Takes options over as they are, without a change of the project: values other than the known
 * ones fall back to the defaults.
 * @param {{ perPage?: number, quality?: string }} data
 */
export function syncOptions(data) {
  state.preset({ options: data });
}

/** Sets both controls from the model. */
function showOptions() {
  const { perPage, quality } = state.options;
  for (const input of perPageInputs()) input.checked = input.value === String(perPage);
  const select = qualitySelect();
  if (select) select.value = quality;
}

/** The controls follow the model, and each change of a control is a change of the project. */
export function bindOptions() {
  const changed = () => {
    const checked = perPageInputs().find((input) => input.checked);
    state.setOptions({ perPage: checked?.value === '2' ? 2 : 4, quality: qualitySelect()?.value });
  };
  for (const input of perPageInputs()) input.addEventListener('change', changed);
  qualitySelect()?.addEventListener('change', changed);
  state.subscribe((change) => {
    if (change.kind === 'options' || change.kind === 'replace' || change.kind === 'preset') showOptions();
  });
  showOptions();
}
