// Image metadata: capture date, time and orientation from EXIF, the image containers, and the
// upright decoding.
export { readImageMetadata, readCaptureTime, captureTimeOf, metadata } from './metadata.js';
export { inspect, MAX_EXIF } from './inspect.js';
export { readExif, readExifClock, calendarDate, clockTime } from './exif.js';
export { byteWindow, WINDOW, MAX_READS } from './byte-window.js';
export { containerOf } from './container.js';
export { jpeg } from './jpeg.js';
export { png } from './png.js';
export { webp } from './webp.js';
export { withoutExif } from './without-exif.js';
export { decodedPicture, uprightBitmap, orientBitmap, orientSurface, orientationTransform } from './upright.js';
export { Picture, displayBitmap, uprightSurface, turnedSurface } from './picture.js';
export { isComplete, assertComplete } from './complete.js';
export { declaredSize, JPEG_SCAN } from './declared-size.js';
