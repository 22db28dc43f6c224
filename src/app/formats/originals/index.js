// The original photos out of the project: their names, their SHA256SUMS and the ZIP of them.
export { MAX_NAME_BYTES, SUMS_NAME, cleanName, originalName, numberedName, freeName, sumsLine } from './names.js';
export { zipOriginals } from './zip.js';
