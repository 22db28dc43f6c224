// Text blocks from and to a plain UTF-8 text file, one block per line.
import { MAX_TEXT_BLOCK_FILE, Notice, blockFile, fileLines, mergeBlocks } from '../../model/index.js';
import { writeTo } from '../../host/index.js';

export const NOT_TEXT = 'Die Datei ist keine UTF-8-Textdatei.';
export const TOO_LARGE = 'Die Datei ist zu groß für Textbausteine (höchstens 1 MiB).';

/**
 * The blocks with the new lines of `file` added at the end.
 * @param {readonly string[]} blocks
 * @param {Blob} file
 */
export async function loadBlockFile(blocks, file) {
  if (file.size > MAX_TEXT_BLOCK_FILE) throw new Notice(TOO_LARGE);
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await file.arrayBuffer());
  } catch {
    throw new Notice(NOT_TEXT);
  }
  if (text.includes('\u0000')) throw new Notice(NOT_TEXT);
  return mergeBlocks(blocks, fileLines(text));
}

/**
 * Writes the blocks as a text file where the user chooses; yields the status text.
 * @param {readonly string[]} blocks
 */
export function saveBlockFile(blocks) {
  const bytes = new TextEncoder().encode(blockFile(blocks));
  return writeTo('txt', (write) => write(bytes));
}
