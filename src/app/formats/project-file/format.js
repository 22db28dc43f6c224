// The project file's fixed bytes, limits and messages. Pure: no DOM.
import { MiB } from '../../model/index.js';

/**
 * Text of ASCII characters to bytes, one byte per character.
 * @param {string} text
 */
export function ascii(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i) & 0x7f;
  return bytes;
}

/** First 16 bytes of a file of versions 2 to 4. */
export const PROJECT_HEAD = ascii('MerkaloBilder/2\n');
/** Last 16 bytes of a file of versions 2 to 4. */
export const PROJECT_END = ascii('\nMerkaloBilder.\n');
/** Head plus the manifest's 32-bit length. */
export const HEAD_SIZE = 20;
export const MAX_MANIFEST = 16 * MiB;
/** Largest version 1 file (one JSON text with Base64 images). */
export const MAX_JSON = 96 * MiB;

export const FORMAT = 'MerkaloBilder';
export const IMAGE_TYPES = Object.freeze(['image/jpeg', 'image/png', 'image/webp']);
/** The names of the three image qualities of the report, as stored. */
export const QUALITY_NAMES = Object.freeze(['compact', 'standard', 'high']);

export { INVALID_PROJECT as INVALID } from '../../model/index.js';
export const TOO_MUCH_DATA = 'Die Bilddaten des Projekts überschreiten 2 GiB.';
export const MANIFEST_DAMAGED = 'Die Projektbeschreibung ist beschädigt.';
export const INCOMPLETE = 'Die Projektdatei ist unvollständig oder beschädigt.';
export const GONE = 'Die Projektdatei lässt sich nicht mehr lesen.';
export const JSON_TOO_BIG = 'Projektdatei zu groß (Version 1: maximal 96 MiB).';
export const NOT_READABLE = 'Die Datei ist keine lesbare MerkaloBilder-Projektdatei.';
export const MANIFEST_TOO_BIG = 'Die Projektbeschreibung ist zu groß.';
export const BAD_HEADER = 'Bitte prüfen Sie die Projektdaten und das Datum.';
export { UNREADABLE_FILE as IMAGE_GONE } from '../../media/index.js';
export const BAD_CAPTION = 'Die Bildunterschrift ist zu lang oder enthält ein Steuerzeichen.';

/**
 * True when `bytes` starting at `at` equal `expected`.
 * @param {Uint8Array} bytes
 * @param {Uint8Array} expected
 * @param {number} [at]
 */
export function startsWith(bytes, expected, at = 0) {
  if (bytes.length < at + expected.length) return false;
  for (let i = 0; i < expected.length; i += 1) if (bytes[at + i] !== expected[i]) return false;
  return true;
}
