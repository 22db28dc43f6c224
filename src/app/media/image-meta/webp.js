// The WebP container: its signature, the RIFF chunk walk, the declared size and whether the
// RIFF container holds the whole picture.
import { fourCC, le16, le24, le32 } from './byte-window.js';

/** @typedef {import('./byte-window.js').ByteWindow} ByteWindow */
/** @typedef {import('./container.js').Segment} Segment */

/** @param {Uint8Array} head */
const canHandle = (head) => fourCC(head, 0) === 'RIFF' && fourCC(head, 8) === 'WEBP';

/** Where the RIFF container says it ends. @param {Uint8Array} head */
const riffEnd = (head) => 8 + le32(head, 4);

/**
 * The chunks behind the RIFF header that `wanted` picks, in order, each with its data before
 * `end`; the padding byte behind a chunk's data is stepped over and may be missing behind the
 * last one. The walk stops at the first chunk that is cut off or cannot be read. Resolves with
 * the position where the walk stopped.
 * @param {ByteWindow} window
 * @param {number} end
 * @param {(s: Segment) => boolean} wanted
 * @returns {AsyncGenerator<Segment, number>}
 */
async function* segments(window, end, wanted) {
  let at = 12;
  while (at + 8 <= end) {
    let b = window.peek(at, 8);
    let i = at - window.start;
    if (b === null) {
      b = await window.part(at, 8);
      i = 0;
    }
    if (!b) break;
    const length = le32(b, i + 4);
    if (at + 8 + length > end) break;
    const next = at + 8 + length + (length & 1);
    const s = { name: fourCC(b, i), at, start: at + 8, length, next };
    if (wanted(s)) yield s;
    at = next;
  }
  return at;
}

/** @param {Segment} s */
const isPicture = (s) => s.name === 'VP8 ' || s.name === 'VP8L' || s.name === 'ANMF';

/**
 * Width and height from the first chunk (extended, lossy or lossless header), or nothing for a
 * chunk of another kind.
 * @param {Uint8Array} head the first 30 bytes or more
 * @returns {[number, number] | undefined}
 */
function headerSize(head) {
  switch (fourCC(head, 12)) {
    case 'VP8X': return [1 + le24(head, 24), 1 + le24(head, 27)];
    case 'VP8 ': return [le16(head, 26) & 0x3fff, le16(head, 28) & 0x3fff];
    case 'VP8L': {
      const bits = le32(head, 21);
      return [1 + (bits & 0x3fff), 1 + ((bits >>> 14) & 0x3fff)];
    }
    default: return undefined;
  }
}

/**
 * Whether the RIFF container fits the file and holds the whole image chunk (a still picture or,
 * in an animation, every frame). Only the padding byte behind the last chunk may be missing.
 * @param {ByteWindow} window read without a bound on the number of reads
 */
async function complete(window) {
  const { size } = window;
  const head = await window.part(0, 12);
  if (!head) return false;
  const declared = riffEnd(head);
  if (declared > size + 1) return false;
  const end = Math.min(declared, size);
  const walk = segments(window, end, isPicture);
  let step = await walk.next();
  const image = !step.done;
  while (!step.done) step = await walk.next();
  const pos = step.value;
  // The walk stopped short of the end: a chunk is cut off.
  if (pos + 8 <= end) return false;
  // A RIFF size one byte beyond the file is only the last chunk's missing padding.
  return image && (declared <= size || pos === size + 1);
}

export const webp = Object.freeze({
  type: /** @type {const} */ ('image/webp'),
  canHandle,
  /** @param {Uint8Array} head @param {number} size */
  end: (head, size) => Math.min(size, riffEnd(head)),
  segments,
  /** @param {Segment} s */
  holdsExif: (s) => s.name === 'EXIF',
  headerSize,
  complete,
});
