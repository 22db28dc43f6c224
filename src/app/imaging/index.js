export { createSurface, context2d, releaseSurface } from './surface.js';
export { encode, toBlob, compactBlob } from './encode.js';
