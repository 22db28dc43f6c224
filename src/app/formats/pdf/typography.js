// Measuring, wrapping and shortening of page text with the metrics of Helvetica, so that the
// line breaks and right alignments match what a viewer sets with the standard fonts.

import { HELVETICA_WIDTHS, HELVETICA_BOLD_WIDTHS } from './helvetica-widths.js';
import { clean, codeOf } from './text.js';

/**
 * @typedef {object} Typography
 * @property {(text: string, size: number, bold?: boolean) => number} width advance width in points of a cleaned text
 * @property {(value: unknown, limit: number, size: number, how?: { bold?: boolean }) => string[]} wrap lines that each fit 0.98 × limit
 */

/** @returns {Typography} one measuring object for a whole report */
export function typography() {
  /**
   * Measured by the byte each character is printed as: a character shown as "?" takes the
   * width of "?", which is what the viewer sets.
   * @param {string} text
   * @param {number} size
   * @param {boolean} [bold]
   */
  function width(text, size, bold = false) {
    const table = bold ? HELVETICA_BOLD_WIDTHS : HELVETICA_WIDTHS;
    let units = 0;
    for (const ch of String(text)) units += table[codeOf(ch)];
    return (units * size) / 1000;
  }

  /**
   * @param {unknown} value
   * @param {number} limit
   * @param {number} size
   * @param {{ bold?: boolean }} [how] `bold`: set in Helvetica-Bold
   * @returns {string[]}
   */
  function wrap(value, limit, size, { bold = false } = {}) {
    const room = 0.98 * limit;
    /** @param {string} line */
    const fits = (line) => width(line, size, bold) <= room;
    const text = clean(value);
    if (text === '') return [];
    /** @type {string[]} */
    const lines = [];
    let line = '';
    for (const word of text.split(' ')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (fits(candidate)) {
        line = candidate;
        continue;
      }
      if (line !== '') {
        lines.push(line);
        line = '';
      }
      // A word too long for a line of its own is broken between characters.
      for (const ch of word) {
        if (line !== '' && !fits(line + ch)) {
          lines.push(line);
          line = '';
        }
        line += ch;
      }
    }
    if (line !== '') lines.push(line);
    return lines;
  }

  return { width, wrap };
}

/**
 * Cuts lines to `count`, the last kept line losing its last character for "…".
 * @param {string[]} lines
 * @param {number} count
 * @returns {string[]}
 */
export function shorten(lines, count) {
  if (lines.length <= count) return lines.slice();
  const kept = lines.slice(0, count);
  const last = Array.from(kept[count - 1]);
  last.pop();
  kept[count - 1] = `${last.join('')}\u2026`;
  return kept;
}
