// Reads an image's bytes in windows, so that its containers can be walked without reading the
// file whole. Every format parser reads through it.

/** Bytes fetched per read of the underlying data; results never depend on it. */
export const WINDOW = 73728;
/** Requests served per inspection; bounds the work on files made of many tiny pieces. */
export const MAX_READS = 2048;

/** @typedef {Blob | Uint8Array | ArrayBuffer} ImageBytes */
/** @typedef {(offset: number, n: number) => Promise<Uint8Array | undefined>} Part */
/** @typedef {(offset: number, n: number) => Uint8Array | undefined | null} Peek */
/** @typedef {{ size: number, part: Part, span: Part, peek: Peek, start: number }} ByteWindow */

/** The byte length of image bytes. @param {ImageBytes} image */
export function byteSize(image) {
  return image instanceof Blob ? image.size : image.byteLength;
}

/**
 * A reader over `image`: `part(offset, n)` yields the `n` bytes at `offset`; `span(offset, n)`
 * yields them with whatever follows in the same window, for walks that search through the
 * bytes. Both yield nothing when the bytes lie beyond the data or after the first `maxReads`
 * requests within the data. `peek(offset, n)` is `part` without waiting and without a copy: it
 * yields the held window, whose first byte lies at `start`, or answers null, counting no
 * request, where the bytes would have to be fetched first.
 * @param {ImageBytes} image
 * @param {number} [windowSize]
 * @param {number} [maxReads]
 * @returns {ByteWindow}
 */
export function byteWindow(image, windowSize = WINDOW, maxReads = MAX_READS) {
  const size = byteSize(image);
  const whole = image instanceof Blob ? null : image instanceof Uint8Array ? image : new Uint8Array(image);
  let reads = 0;
  let start = 0;
  /** @type {Uint8Array} */
  let bytes = new Uint8Array(0);

  /** @type {Part} */
  async function span(offset, n) {
    if (!(offset >= 0 && n >= 0 && offset + n <= size)) return undefined;
    reads += 1;
    if (reads > maxReads) return undefined;
    if (offset < start || offset + n > start + bytes.length) {
      const stop = Math.min(size, offset + Math.max(n, windowSize));
      bytes = whole
        ? whole.subarray(offset, stop)
        : new Uint8Array(await /** @type {Blob} */ (image).slice(offset, stop).arrayBuffer());
      start = offset;
      self.start = start;
      // A source that changed size under us must not hand out short slices.
      if (bytes.length < n) return undefined;
    }
    return bytes.subarray(offset - start);
  }

  /** @type {Part} */
  async function part(offset, n) {
    return (await span(offset, n))?.subarray(0, n);
  }

  /** @type {Peek} */
  function peek(offset, n) {
    if (!(offset >= 0 && n >= 0 && offset + n <= size)) return undefined;
    if (offset < start || offset + n > start + bytes.length) return null;
    reads += 1;
    if (reads > maxReads) return undefined;
    return bytes;
  }

  /** @type {ByteWindow} */
  const self = { size, part, span, peek, start };
  return self;
}

/** @param {Uint8Array} b @param {number} at */
export const be16 = (b, at) => (b[at] << 8) | b[at + 1];
/** @param {Uint8Array} b @param {number} at */
export const be32 = (b, at) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
/** @param {Uint8Array} b @param {number} at */
export const le16 = (b, at) => b[at] | (b[at + 1] << 8);
/** @param {Uint8Array} b @param {number} at */
export const le24 = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
/** @param {Uint8Array} b @param {number} at */
export const le32 = (b, at) => ((b[at + 3] << 24) >>> 0) + (b[at + 2] << 16) + (b[at + 1] << 8) + b[at];
/** Four bytes as letters, as chunk names are written. @param {Uint8Array} b @param {number} at */
export const fourCC = (b, at) => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);
