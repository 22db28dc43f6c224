// Image intake in the window: the photo picker and the window's drag and drop.
import { bindPhotoPicker } from '../flows/index.js';
import { bindDrop } from './drop.js';

export { hasFiles, clearDrop } from './drop.js';

/** Wires the photo picker and the window's drag and drop; called once at start. */
export function bindIntake() {
  bindPhotoPicker();
  bindDrop();
}
