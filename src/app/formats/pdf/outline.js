// The outline (bookmarks) and the document information of a report with a cover page or a photo
// index. Reports without either get neither, and stay as they were.
import { textString, clean } from './text.js';
import { shorten } from './typography.js';
import { photoNumber } from './layout.js';

/** @typedef {import('./writer.js').Pdf} Pdf */
/** @typedef {import('./typography.js').Typography} Typography */
/** @typedef {{ title: string, page: number }} OutlineEntry page: the page object's number */

export const CREATOR = 'MerkaloBilder 1.0.0';

/**
 * A photo's bookmark: "Foto 01 – caption", the caption shortened to one line of the outline.
 * @param {Typography} typography
 * @param {number} n 1-based photo number
 * @param {unknown} caption
 */
export function photoEntryTitle(typography, n, caption) {
  const lines = typography.wrap(caption, 320, 10);
  if (lines.length === 0) return photoNumber(n);
  return `${photoNumber(n)} \u2013 ${shorten(lines, 1)[0]}`;
}

/**
 * Writes the outline: a root and one item per entry, each opening its page whole.
 * @param {Pdf} pdf
 * @param {readonly OutlineEntry[]} entries
 * @returns {Promise<number>} the root's object number
 */
export async function writeOutline(pdf, entries) {
  const root = pdf.reserve();
  const items = entries.map(() => pdf.reserve());
  for (const [i, entry] of entries.entries()) {
    const links = [
      `/Parent ${root} 0 R`,
      i > 0 ? `/Prev ${items[i - 1]} 0 R` : '',
      i < items.length - 1 ? `/Next ${items[i + 1]} 0 R` : '',
    ].filter(Boolean).join(' ');
    await pdf.put(items[i], `<< /Title ${textString(entry.title)} ${links} /Dest [${entry.page} 0 R /Fit] >>`);
  }
  await pdf.put(root, `<< /Type /Outlines /First ${items[0]} 0 R /Last ${items[items.length - 1]} 0 R /Count ${items.length} >>`);
  return root;
}

/**
 * A PDF date of a moment in local time with its offset: D:YYYYMMDDHHmmSS+HH'mm'.
 * @param {Date} when
 */
export function pdfDate(when) {
  const two = (/** @type {number} */ n) => String(n).padStart(2, '0');
  const offset = -when.getTimezoneOffset();
  const zone = offset === 0 ? 'Z' : `${offset > 0 ? '+' : '-'}${two(Math.floor(Math.abs(offset) / 60))}'${two(Math.abs(offset) % 60)}'`;
  return `D:${String(when.getFullYear()).padStart(4, '0')}${two(when.getMonth() + 1)}${two(when.getDate())}` +
    `${two(when.getHours())}${two(when.getMinutes())}${two(when.getSeconds())}${zone}`;
}

/**
 * Writes the document information: title and author from the project data where given, the
 * creator and the creation date; nothing else about the user or the machine.
 * @param {Pdf} pdf
 * @param {{ project?: string, author?: string }} fields
 * @param {Date} created
 * @returns {Promise<number>}
 */
export function writeInfo(pdf, fields, created) {
  const entries = [];
  if (clean(fields.project)) entries.push(`/Title ${textString(fields.project)}`);
  if (clean(fields.author)) entries.push(`/Author ${textString(fields.author)}`);
  entries.push(`/Creator ${textString(CREATOR)}`, `/CreationDate (${pdfDate(created)})`);
  return pdf.add(`<< ${entries.join(' ')} >>`);
}
