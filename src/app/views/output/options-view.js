// The PDF output controls, "Fotos pro Seite", "Qualität", "Deckblatt" and "Fotoverzeichnis": they
// show the model's options and hand every change to it.
import { state } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').OutputOptions} OutputOptions */

/**
 * The radio buttons of one switch.
 * @param {string} name
 * @returns {HTMLInputElement[]}
 */
function switchInputs(name) {
  return /** @type {HTMLInputElement[]} */ ([...document.querySelectorAll(`input[name="${name}"]`)]);
}

/** The two-way switches of the panel: "Fotos pro Seite" and the two on/off options. */
const SWITCHES = ['per-page', 'cover', 'index'];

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
 * @param {{ perPage?: number, quality?: string, cover?: boolean, index?: boolean }} data
 */
export function syncOptions(data) {
  state.preset({ options: data });
}

/** @param {string} name @param {string} value */
function showSwitch(name, value) {
  for (const input of switchInputs(name)) input.checked = input.value === value;
}

/** @param {string} name */
const checkedValue = (name) => switchInputs(name).find((input) => input.checked)?.value;

/** Sets every control from the model. */
function showOptions() {
  const { perPage, quality, cover, index } = state.options;
  showSwitch('per-page', String(perPage));
  showSwitch('cover', cover ? 'on' : 'off');
  showSwitch('index', index ? 'on' : 'off');
  const select = qualitySelect();
  if (select) select.value = quality;
}

/** The controls follow the model, and each change of a control is a change of the project. */
export function bindOptions() {
  const changed = () => {
    state.setOptions({
      perPage: checkedValue('per-page') === '2' ? 2 : 4,
      quality: qualitySelect()?.value,
      cover: checkedValue('cover') === 'on',
      index: checkedValue('index') === 'on',
    });
  };
  for (const name of SWITCHES) for (const input of switchInputs(name)) input.addEventListener('change', changed);
  qualitySelect()?.addEventListener('change', changed);
  state.subscribe((change) => {
    if (change.kind === 'options' || change.kind === 'replace' || change.kind === 'preset') showOptions();
  });
  showOptions();
}
