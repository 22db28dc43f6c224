// Undo and redo of the whole project from the keyboard and the header's buttons, with what was
// undone announced.
export { bindUndoKeys, undoProject, redoProject } from './keys.js';
export { bindUndoButtons } from './buttons.js';
