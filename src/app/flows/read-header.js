// The project data as the saving flows take them, checked.
import { state, validHeader, Notice } from '../model/index.js';
import { BAD_HEADER, prepareManifest } from '../formats/index.js';

/** @typedef {import('../model/photo-item.js').ProjectHeader} ProjectHeader */

/**
 * The four fields, valid, with a date field that reports a complete date or is empty.
 * @returns {ProjectHeader}
 */
export function readHeader() {
  const fields = state.header;
  const picker = /** @type {HTMLInputElement | null} */ (document.getElementById('date'));
  // An incomplete or out-of-range entry leaves the value empty but marks the field invalid.
  const dateOK = !picker || picker.validity.valid;
  if (!dateOK || !validHeader(fields)) throw new Notice(BAD_HEADER);
  return { project: fields.project, location: fields.location, date: fields.date, author: fields.author };
}

/**
 * Prepares the open project for "Speichern": the photo and plan lists at this moment, the checked
 * project data, logo, options and positions, the manifest checked and encoded. Fails with a
 * `Notice` before any dialog is shown.
 * @returns {import('../formats/project-file/writer.js').PreparedProject}
 */
export function prepareProject() {
  return prepareManifest({
    header: readHeader(), logo: state.logo, options: state.options, photos: state.photos, plans: state.plans, positionOf: state.positionOf,
  });
}
