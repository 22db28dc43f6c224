// Text blocks: the user's kept sentences for captions, their dialog and the list in any caption.
export { TEXT_BLOCKS_KEY, keepTextBlocks, textBlocks } from './memory.js';
export { bindTextBlocksDialog, openTextBlocks } from './dialog.js';
export { bindTextBlockList } from './suggestions.js';
