// The native target's buffer size and largest block; also the download target's bundling size.
export const CHUNK = 16 * 1024 * 1024;
