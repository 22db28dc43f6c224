export { createSurface, context2d, releaseSurface } from './surface.js';
export { encode, toBlob, compactBlob, encodesWebp, whiteBehind, QUALITY, ENCODE_FAILED } from './encode.js';
