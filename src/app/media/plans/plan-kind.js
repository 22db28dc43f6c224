// What a plan file is, told from its bytes before anything reads it. No DOM.
import { Notice, MAX_PLAN_BYTES, MAX_PLAN_POINTS } from '../../model/index.js';

export const PLAN_MISSING_OR_TOO_BIG = 'Plan fehlt oder überschreitet 32 MiB.';
export const NOT_A_PLAN = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild oder eine PDF-Datei als Plan.';
export const PDF_DAMAGED = 'PDF-Datei beschädigt oder nicht lesbar.';
export const PDF_ENCRYPTED = 'Verschlüsselte PDF-Dateien können nicht als Plan dienen. Bitte verwenden Sie eine unverschlüsselte Fassung.';
export const PDF_PAGE_TOO_BIG = 'Zu große PDF-Seite (max. 14.400 pt, also 5,08 m je Kante).';

// Readers accept the header anywhere in the first 1024 bytes; what comes before it is junk that
// some programs write.
const PDF_HEADER_WINDOW = 1024;
const PDF_HEADER = [0x25, 0x50, 0x44, 0x46, 0x2d]; // %PDF-

/**
 * The bytes within the plan limit, else a Notice.
 * @param {Blob} file
 */
export function checkPlanSize(file) {
  if (!(file?.size > 0 && file.size <= MAX_PLAN_BYTES)) throw new Notice(PLAN_MISSING_OR_TOO_BIG);
}

/**
 * Whether `head` (a file's first bytes) holds a PDF header within its first 1024 bytes.
 * @param {Uint8Array} head
 */
export function isPdf(head) {
  const end = Math.min(head.length, PDF_HEADER_WINDOW) - PDF_HEADER.length;
  for (let i = 0; i <= end; i++) {
    if (PDF_HEADER.every((byte, k) => head[i + k] === byte)) return true;
  }
  return false;
}

/**
 * Whether the bytes of `file` begin as a PDF's do.
 * @param {Blob} file
 */
export async function isPdfFile(file) {
  return isPdf(new Uint8Array(await file.slice(0, PDF_HEADER_WINDOW).arrayBuffer()));
}

/**
 * Whether a page of `width` × `height` points (as shown) is within the plan limit.
 * @param {number} width
 * @param {number} height
 */
export function pageSizeOK(width, height) {
  return width > 0 && height > 0 && Math.max(width, height) <= MAX_PLAN_POINTS;
}
