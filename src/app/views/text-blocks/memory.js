// The user's text blocks, kept in the local store: they belong to the user and outlive every
// project, so neither the project file nor the history holds them.
import { readBlocks } from '../../model/index.js';
import { getStored, setStored } from '../../shell/index.js';

export const TEXT_BLOCKS_KEY = 'MerkaloBilder:textbausteine';

/** @type {string[] | null} read on first use */
let blocks = null;

/** The kept blocks, in the user's order. */
export function textBlocks() {
  blocks ??= readBlocks(getStored(TEXT_BLOCKS_KEY));
  return /** @type {readonly string[]} */ (blocks);
}

/**
 * Makes `next` the kept list; false when the store refused it (the list then lasts for this
 * window only).
 * @param {readonly string[]} next
 */
export function keepTextBlocks(next) {
  blocks = [...next];
  return setStored(TEXT_BLOCKS_KEY, JSON.stringify(blocks));
}
