// Which container format an image's bytes are in, told by each format's own signature check.
import { jpeg } from './jpeg.js';
import { png } from './png.js';
import { webp } from './webp.js';

/**
 * A segment or chunk of a container: `name` (a JPEG marker code or a four-letter chunk name),
 * the header at `at`, `length` data bytes from `start`, the next header at `next`.
 * @typedef {{ name: number | string, at: number, start: number, length: number, next: number }} Segment
 */
/** @typedef {typeof jpeg | typeof png | typeof webp} Container */

const CONTAINERS = Object.freeze([jpeg, png, webp]);

/**
 * The format whose signature `head` (the first 12 bytes or more) starts with, or nothing.
 * @param {Uint8Array} head
 * @returns {Container | undefined}
 */
export function containerOf(head) {
  return CONTAINERS.find((c) => c.canHandle(head));
}
