// Image intake: checking, keeping and decoding images, the photo picker and drag and drop.
import { bindPhotoPicker } from './picker.js';
import { bindDrop } from './drop.js';

export { imageType, safeDimensions } from './image-type.js';
export { picture } from './picture.js';
export { makePhoto, THUMB_EDGE } from './make-photo.js';
export { scaleImage, scaledPng } from './scale.js';
export { addPhotos } from './add-photos.js';
export { bindPicker } from './picker.js';
export { hasFiles, clearDrop } from './drop.js';

/** Wires the photo picker and the window's drag and drop; called once at start. */
export function bindIntake() {
  bindPhotoPicker();
  bindDrop();
}
