// Media, the layer above the model: image containers and EXIF (the `image-meta` script),
// drawing surfaces and encoding, the picture and its orientation, scaling, thumbnails, the
// logo, and the memory that image data takes. Knows no DOM beyond images and surfaces.
export { captureKey } from './capture-key.js';
export { UNREADABLE_FILE, unpack } from './data-url.js';
export { keptFrom, linkTo, sourceOf } from './file-links.js';
export { MEMORY_FULL, held, letGo, sizedMemory, withRoom } from './held.js';
export { Picture, captureTimeOf, declaredSize, decodedPicture, displayBitmap, turnedSurface, uprightBitmap, uprightSurface } from './image-meta/index.js';
export { NOT_READABLE, imageType, safeDimensions } from './image-type.js';
export { ENCODE_FAILED, context2d, createSurface, encode, releaseSurface } from './imaging/index.js';
export { THUMB_EDGE, makePhoto, photoItem, thumbFrom } from './make-photo.js';
export { nameDateKey } from './name-date.js';
export { parseLogo } from './parse-logo.js';
export { planRaster, readPlan, takePlan } from './plans/index.js';
export { UNREADABLE, checkedCopy, picture } from './picture.js';
export { scaleImage, scaledPng } from './scale.js';
export { thumbnailOf } from './thumbnail.js';
