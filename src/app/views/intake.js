// Image intake: checking, keeping and decoding images, the photo picker and drag and drop.
import { bindPhotoPicker } from '../flows/picker.js';
import { bindDrop } from './drop.js';

export { imageType, safeDimensions } from '../media/image-type.js';
export { picture } from '../media/picture.js';
export { makePhoto, THUMB_EDGE } from '../media/make-photo.js';
export { scaleImage, scaledPng } from '../media/scale.js';
export { addPhotos } from '../flows/add-photos.js';
export { bindPicker } from '../flows/picker.js';
export { hasFiles, clearDrop } from './drop.js';

/** Wires the photo picker and the window's drag and drop; called once at start. */
export function bindIntake() {
  bindPhotoPicker();
  bindDrop();
}
