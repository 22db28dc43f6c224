// File pickers: the photo picker here; the logo and project pickers use `bindPicker` too.
import { run } from '../shell/index.js';
import { addPhotos, ADDING } from './add-photos.js';
import { chosenFiles } from '../host/index.js';

/**
 * Calls `handler` with the chosen files, in the platform's order, once the user has chosen.
 * The selection is cleared first, so that choosing the very same file again counts anew.
 * @param {HTMLInputElement} picker
 * @param {(files: File[]) => unknown} handler
 */
export function bindPicker(picker, handler) {
  picker.addEventListener('change', () => {
    const files = Array.from(picker.files ?? []);
    picker.value = '';
    if (files.length > 0) handler(files);
  });
}

/** Wires "Fotos hinzufügen" and "Eigene Fotos auswählen" to the photo picker. */
export function bindPhotoPicker() {
  const picker = /** @type {HTMLInputElement | null} */ (document.getElementById('photo-files'));
  if (!picker) return;
  bindPicker(picker, (files) => run(ADDING, async () => addPhotos(await chosenFiles(files), (file) => file.photo())));
  for (const id of ['add', 'pick']) {
    document.getElementById(id)?.addEventListener('click', () => picker.click());
  }
}
