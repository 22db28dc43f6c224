// Undo and redo of the whole project from the keyboard, with what was undone announced.
export { bindUndoKeys, undoProject, redoProject } from './keys.js';
