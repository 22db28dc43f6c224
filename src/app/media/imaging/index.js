export { createSurface, context2d, releaseSurface } from './surface.js';
export { encode, toBlob, compactBlob, ENCODE_FAILED } from './encode.js';
