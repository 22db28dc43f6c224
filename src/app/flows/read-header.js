// The project data as the saving flows take them, checked.
import { header, validHeader } from '../views/project-data/index.js';
import { Notice } from '../model/notice.js';
import { BAD_HEADER } from '../formats/project-file/format.js';

/** @typedef {import('../model/photo-item.js').ProjectHeader} ProjectHeader */

/**
 * The four fields, valid, with a date field that reports a complete date or is empty.
 * @returns {ProjectHeader}
 */
export function readHeader() {
  const fields = header();
  const picker = /** @type {HTMLInputElement | null} */ (document.getElementById('date'));
  // An incomplete or out-of-range entry leaves the value empty but marks the field invalid.
  const dateOK = !picker || picker.validity.valid;
  if (!dateOK || !validHeader(fields)) throw new Notice(BAD_HEADER);
  return { project: fields.project, location: fields.location, date: fields.date, author: fields.author };
}
