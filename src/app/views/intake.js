// Image intake: checking, keeping and decoding images, the photo picker and drag and drop.
import { bindPhotoPicker } from '../flows/index.js';
import { bindDrop } from './drop.js';

export { imageType, safeDimensions } from '../media/index.js';
export { picture } from '../media/index.js';
export { makePhoto, THUMB_EDGE } from '../media/index.js';
export { scaleImage, scaledPng } from '../media/index.js';
export { addPhotos } from '../flows/index.js';
export { bindPicker } from '../flows/index.js';
export { hasFiles, clearDrop } from './drop.js';

/** Wires the photo picker and the window's drag and drop; called once at start. */
export function bindIntake() {
  bindPhotoPicker();
  bindDrop();
}
