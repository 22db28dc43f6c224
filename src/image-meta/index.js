// Image metadata: capture date, time and orientation from EXIF, and the upright decoding.
export { readImageMetadata, readCaptureTime, captureTimeOf, metadata } from './metadata.js';
export { inspect, MAX_EXIF } from './inspect.js';
export { readExif, readExifClock, calendarDate, clockTime } from './exif.js';
export { byteWindow, WINDOW, MAX_READS } from './byte-window.js';
export { displayBitmap, decodedPicture, turnBitmap, withoutExif, orientBitmap, orientSurface, orientationTransform } from './upright.js';
export { isComplete, assertComplete } from './complete.js';
