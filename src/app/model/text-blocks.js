// Text blocks: sentences the user keeps for captions. The list belongs to the user, not to a
// project; it is kept in the local store and read from and written to a plain text file, one
// block per line. Pure.
import { MAX_CAPTION, MAX_TEXT_BLOCKS } from './limits.js';
import { textOK } from './text-rules.js';

/**
 * A block as it is kept: ends trimmed; null when it cannot be one (empty, longer than a caption,
 * a line break or a forbidden control character), since a block must fit any caption and one line.
 * @param {unknown} value
 * @returns {string | null}
 */
export function blockText(value) {
  if (typeof value !== 'string') return null;
  const text = value.normalize('NFC').trim();
  if (text === '' || !textOK(text, MAX_CAPTION) || /[\r\n]/.test(text)) return null;
  return text;
}

/**
 * The kept list from its stored JSON text; anything that is not a list of valid, distinct blocks
 * within the limit gives the empty list, so a damaged record never shows half of itself.
 * @param {string | null} stored
 * @returns {string[]}
 */
export function readBlocks(stored) {
  if (stored === null) return [];
  let list;
  try {
    list = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(list) || list.length > MAX_TEXT_BLOCKS) return [];
  const blocks = list.map(blockText);
  if (blocks.some((block, i) => block === null || block !== list[i]) || new Set(blocks).size !== blocks.length) return [];
  return /** @type {string[]} */ (blocks);
}

/**
 * The lines of a text file's contents: a byte order mark at the start goes, CR LF and CR count
 * as line ends.
 * @param {string} text
 */
export function fileLines(text) {
  return text.replace(/^\ufeff/, '').split(/\r\n|\r|\n/);
}

/**
 * The blocks as a text file: one per line, each line ended by LF.
 * @param {readonly string[]} blocks
 */
export function blockFile(blocks) {
  return blocks.map((block) => block + '\n').join('');
}

/**
 * @typedef {object} Merged
 * @property {string[]} blocks the list with the new blocks at its end
 * @property {number} added
 * @property {number} duplicates lines already in the list, or twice in the file
 * @property {number} invalid lines that cannot be a block (empty lines are not counted)
 * @property {number} over new blocks left out because the list is full
 */

/**
 * Adds the lines that are new blocks to the end of `blocks`.
 * @param {readonly string[]} blocks
 * @param {readonly string[]} lines
 * @returns {Merged}
 */
export function mergeBlocks(blocks, lines) {
  const merged = [...blocks];
  const known = new Set(blocks);
  let added = 0;
  let duplicates = 0;
  let invalid = 0;
  let over = 0;
  for (const line of lines) {
    if (line.trim() === '') continue;
    const block = blockText(line);
    if (block === null) invalid += 1;
    else if (known.has(block)) duplicates += 1;
    else if (merged.length >= MAX_TEXT_BLOCKS) over += 1;
    else {
      merged.push(block);
      known.add(block);
      added += 1;
    }
  }
  return { blocks: merged, added, duplicates, invalid, over };
}

/**
 * What a load did, in one sentence or a few.
 * @param {Merged} merged
 */
export function mergeSummary({ added, duplicates, invalid, over }) {
  const parts = [added === 0 ? 'Keine neuen Textbausteine.' : added === 1 ? '1 Textbaustein hinzugefügt.' : `${added} Textbausteine hinzugefügt.`];
  if (duplicates) parts.push(duplicates === 1 ? '1 doppelter übersprungen.' : `${duplicates} doppelte übersprungen.`);
  if (invalid) parts.push(invalid === 1 ? '1 ungültige Zeile übersprungen.' : `${invalid} ungültige Zeilen übersprungen.`);
  if (over) parts.push(`${over} nicht aufgenommen: höchstens ${MAX_TEXT_BLOCKS} Textbausteine.`);
  return parts.join(' ');
}

// Letters, digits and the marks that belong to a word; anything else ends it.
const WORD_CHAR = /[\p{L}\p{N}\p{M}_-]/u;

/**
 * Where the word that ends at `caret` begins (`caret` itself when none does).
 * @param {string} text
 * @param {number} caret
 */
export function wordStart(text, caret) {
  let start = caret;
  while (start > 0 && WORD_CHAR.test(text[start - 1])) start -= 1;
  return start;
}

/**
 * The blocks that fit a typed word: those with a word beginning with it, in their order, ignoring
 * case; all blocks for no word.
 * @param {readonly string[]} blocks
 * @param {string} word
 */
export function matchingBlocks(blocks, word) {
  if (word === '') return [...blocks];
  const typed = word.toLocaleLowerCase('de');
  return blocks.filter((block) => {
    const lower = block.toLocaleLowerCase('de');
    for (let at = lower.indexOf(typed); at !== -1; at = lower.indexOf(typed, at + 1)) {
      if (at === 0 || !WORD_CHAR.test(lower[at - 1])) return true;
    }
    return false;
  });
}
