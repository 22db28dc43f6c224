// Undo and redo of the whole project from the keyboard, with what was undone announced.
export { bindUndoKeys, undoProject, redoProject } from './keys.js';
export { announcement, stepName, UNDONE, REDONE, NOTHING_TO_UNDO, NOTHING_TO_REDO } from './describe.js';
