// Text for the report pages: user text, cleaned by the model's rule, as single-byte WinAnsi codes in
// hexadecimal strings; the ToUnicode map that makes the page text searchable again, and the
// dictionaries of the two standard fonts (never embedded).
import { clean } from '../../model/index.js';

export { clean };

/**
 * Windows-1252 characters of the codes 0x80 to 0x9F, in code order; null where the code is
 * unassigned.
 * @type {readonly (string | null)[]}
 */
export const extra = Object.freeze([
  '\u20ac', null, '\u201a', '\u0192', '\u201e', '\u2026', '\u2020', '\u2021',
  '\u02c6', '\u2030', '\u0160', '\u2039', '\u0152', null, '\u017d', null,
  null, '\u2018', '\u2019', '\u201c', '\u201d', '\u2022', '\u2013', '\u2014',
  '\u02dc', '\u2122', '\u0161', '\u203a', '\u0153', null, '\u017e', '\u0178',
]);

/** Reverse lookup of `extra`: character to code. @type {ReadonlyMap<string, number>} */
export const codes = new Map(
  extra.flatMap((ch, i) => (ch === null ? [] : [[ch, 0x80 + i]])),
);

/**
 * The single-byte code of one character (code point): `extra` codes, Latin-1 as is, "?" else.
 * @param {string} ch
 * @returns {number}
 */
export function codeOf(ch) {
  const code = codes.get(ch);
  if (code !== undefined) return code;
  const cp = /** @type {number} */ (ch.codePointAt(0));
  return cp <= 0xff ? cp : 0x3f;
}

/**
 * The hexadecimal form of a cleaned text, two lowercase digits per character, for a PDF
 * hexadecimal string: user text never needs escaping.
 * @param {string} text
 * @returns {string}
 */
export function textBytes(text) {
  let hex = '';
  for (const ch of text) hex += codeOf(ch).toString(16).padStart(2, '0');
  return hex;
}

/**
 * A PDF text string (outline titles, document information) of any value, after the same rules as
 * page text: cleaned, and every character the pages could not show as "?". Written as UTF-16BE in
 * hexadecimal, so that nothing typed by the user needs escaping.
 * @param {unknown} value
 * @returns {string} "<feff…>", or "<feff>" for the empty text
 */
export function textString(value) {
  let hex = 'feff';
  for (const ch of clean(value)) {
    const code = codeOf(ch);
    const shown = code === 0x3f ? 0x3f : code >= 0x80 && code <= 0x9f ? /** @type {string} */ (extra[code - 0x80]).charCodeAt(0) : code;
    hex += shown.toString(16).padStart(4, '0');
  }
  return `<${hex}>`;
}

/**
 * The ToUnicode CMap shared by both fonts, lines separated by line feeds.
 * @returns {string}
 */
export function unicodeMap() {
  const chars = [];
  for (const [ch, code] of codes) {
    chars.push(`<${code.toString(16)}> <${(/** @type {number} */ (ch.codePointAt(0))).toString(16).padStart(4, '0')}>`);
  }
  return [
    '/CIDInit /ProcSet findresource begin',
    '12 dict begin',
    'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /WinAnsi-UCS def',
    '/CMapType 2 def',
    '1 begincodespacerange',
    '<00> <ff>',
    'endcodespacerange',
    '2 beginbfrange',
    '<20> <7e> <0020>',
    '<a0> <ff> <00a0>',
    'endbfrange',
    `${codes.size} beginbfchar`,
    ...chars,
    'endbfchar',
    'endcmap',
    'CMapName currentdict /CMap defineresource pop',
    'end',
    'end',
  ].join('\n');
}

/**
 * The dictionary of a standard font ("Helvetica", "Helvetica-Bold") with WinAnsi codes and the
 * shared ToUnicode map.
 * @param {string} name
 * @param {number} unicodeMapNumber object number of the CMap stream
 * @returns {string}
 */
export function fontDictionary(name, unicodeMapNumber) {
  return `<< /Type /Font /Subtype /Type1 /BaseFont /${name} /Encoding /WinAnsiEncoding /ToUnicode ${unicodeMapNumber} 0 R >>`;
}
