// Reads an image's bytes in windows, so that metadata can be found without reading the file whole.

/** Bytes fetched per read of the underlying data; results never depend on it. */
export const WINDOW = 73728;
/** Requests served per inspection; bounds the work on files made of many tiny pieces. */
export const MAX_READS = 2048;

/** @typedef {Blob | Uint8Array | ArrayBuffer} ImageBytes */
/** @typedef {(offset: number, n: number) => Promise<Uint8Array | undefined>} Part */

/** The byte length of image bytes. @param {ImageBytes} image */
export function byteSize(image) {
  return image instanceof Blob ? image.size : image.byteLength;
}

/**
 * A reader over `image`: `part(offset, n)` yields the `n` bytes at `offset`, or nothing when they
 * lie beyond the data or after the first MAX_READS requests within the data.
 * @param {ImageBytes} image
 * @param {number} [windowSize]
 * @returns {{ size: number, part: Part }}
 */
export function byteWindow(image, windowSize = WINDOW) {
  const size = byteSize(image);
  const whole = image instanceof Blob ? null : image instanceof Uint8Array ? image : new Uint8Array(image);
  let reads = 0;
  let start = 0;
  /** @type {Uint8Array} */
  let bytes = new Uint8Array(0);

  /** @type {Part} */
  async function part(offset, n) {
    if (!(offset >= 0 && n >= 0 && offset + n <= size)) return undefined;
    reads += 1;
    if (reads > MAX_READS) return undefined;
    if (offset < start || offset + n > start + bytes.length) {
      const stop = Math.min(size, offset + Math.max(n, windowSize));
      bytes = whole
        ? whole.subarray(offset, stop)
        : new Uint8Array(await /** @type {Blob} */ (image).slice(offset, stop).arrayBuffer());
      start = offset;
      // A source that changed size under us must not hand out short slices.
      if (bytes.length < n) return undefined;
    }
    return bytes.subarray(offset - start, offset - start + n);
  }

  return { size, part };
}
