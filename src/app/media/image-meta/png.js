// The PNG container: its signature, the chunk walk, the declared size and whether the chunks
// reach IEND.
import { be32, fourCC } from './byte-window.js';

/** @typedef {import('./byte-window.js').ByteWindow} ByteWindow */
/** @typedef {import('./container.js').Segment} Segment */

export const PNG_SIGNATURE = Object.freeze([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** @param {Uint8Array} head */
const canHandle = (head) => PNG_SIGNATURE.every((v, i) => head[i] === v);

/**
 * The chunks behind the signature that `wanted` picks, in order, each whole (header, data and
 * CRC) before `end`. The walk stops after IEND and at the first chunk that is cut off or cannot
 * be read. Resolves with the position where the walk stopped.
 * @param {ByteWindow} window
 * @param {number} end
 * @param {(s: Segment) => boolean} wanted
 * @returns {AsyncGenerator<Segment, number>}
 */
async function* segments(window, end, wanted) {
  let at = 8;
  while (at < end) {
    let b = window.peek(at, 8);
    let i = at - window.start;
    if (b === null) {
      b = await window.part(at, 8);
      i = 0;
    }
    if (!b) break;
    const name = fourCC(b, i + 4);
    const length = be32(b, i);
    const next = at + 12 + length;
    if (next > end) break;
    const s = { name, at, start: at + 8, length, next };
    if (wanted(s)) yield s;
    if (name === 'IEND') break;
    at = next;
  }
  return at;
}

/**
 * Width and height from the IHDR chunk, which must come first, or nothing.
 * @param {Uint8Array} head the first 24 bytes or more
 * @returns {[number, number] | undefined}
 */
function headerSize(head) {
  if (fourCC(head, 12) !== 'IHDR') return undefined;
  return [be32(head, 16), be32(head, 20)];
}

/**
 * Whether the chunk walk reaches a whole IEND chunk.
 * @param {ByteWindow} window read without a bound on the number of reads
 */
async function complete(window) {
  const telling = (/** @type {Segment} */ c) => c.length > 0x7fffffff || c.name === 'IEND';
  for await (const c of segments(window, window.size, telling)) {
    if (c.length > 0x7fffffff) return false;
    if (c.name === 'IEND') return true;
  }
  return false;
}

export const png = Object.freeze({
  type: /** @type {const} */ ('image/png'),
  canHandle,
  /** @param {Uint8Array} _head @param {number} size */
  end: (_head, size) => size,
  segments,
  /** @param {Segment} s */
  holdsExif: (s) => s.name === 'eXIf',
  headerSize,
  complete,
});
