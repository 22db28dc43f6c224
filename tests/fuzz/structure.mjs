// Where the structures of a seed file begin and end, and where its length and size fields are,
// found by walks of our own (not the readers'), so that mutations hit the places that matter.
import { MAX_EXIF } from '../../src/app/media/image-meta/inspect.js';
import { MAX_ENTRIES } from '../../src/app/media/image-meta/exif.js';
import { MAX_MANIFEST } from '../../src/app/formats/project-file/format.js';

/**
 * A number stored in the file: `width` bytes at `at`; `limits` are the values the readers
 * compare it with.
 * @typedef {{ at: number, width: 2 | 3 | 4, little: boolean, limits: number[] }} Field
 * @typedef {{ kind: string, boundaries: number[], fields: Field[], segments: [number, number][],
 *   json?: [number, number] }} Structure
 */

const MAX_EDGE = 16384;
const be16 = (b, p) => (b[p] << 8) | b[p + 1];
const be32 = (b, p) => ((b[p] << 24) >>> 0) + (b[p + 1] << 16) + (b[p + 2] << 8) + b[p + 3];
const le32 = (b, p) => ((b[p + 3] << 24) >>> 0) + (b[p + 2] << 16) + (b[p + 1] << 8) + b[p];
const code = (b, p) => String.fromCharCode(b[p], b[p + 1], b[p + 2], b[p + 3]);

/** The TIFF structure of an EXIF block: directory offsets, entry counts, entry counts and values. */
function tiff(b, start, stop, s) {
  if (stop - start < 8) return;
  if (code(b, start).startsWith('Exif')) start += 6;
  const little = b[start] === 0x49;
  const u16 = (p) => (little ? b[p] | (b[p + 1] << 8) : be16(b, p));
  const u32 = (p) => (little ? le32(b, p) : be32(b, p));
  const size = stop - start;
  s.boundaries.push(start, start + 8);
  s.fields.push({ at: start + 4, width: 4, little, limits: [8, size] });
  const visit = (offset, depth) => {
    if (offset < 8 || start + offset + 2 > stop) return;
    s.fields.push({ at: start + offset, width: 2, little, limits: [MAX_ENTRIES] });
    const count = Math.min(u16(start + offset), MAX_ENTRIES);
    for (let i = 0; i < count; i++) {
      const at = start + offset + 2 + 12 * i;
      if (at + 12 > stop) return;
      s.boundaries.push(at);
      s.fields.push({ at: at + 4, width: 4, little, limits: [10, size] }, { at: at + 8, width: 4, little, limits: [8, size] });
      if (u16(at) === 0x8769 && depth === 0) visit(u32(at + 8), 1);
    }
  };
  visit(u32(start + 4), 0);
}

function jpeg(b, s) {
  let pos = 2;
  s.boundaries.push(2);
  while (pos + 4 <= b.length && b[pos] === 0xff) {
    const m = b[pos + 1];
    if (m === 0xd9) { s.boundaries.push(pos + 2); break; }
    if (m === 0xff) { pos += 1; continue; }
    const length = be16(b, pos + 2);
    s.fields.push({ at: pos + 2, width: 2, little: false, limits: [2, 0xffff] });
    if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) {
      s.fields.push({ at: pos + 5, width: 2, little: false, limits: [MAX_EDGE] }, { at: pos + 7, width: 2, little: false, limits: [MAX_EDGE] });
    }
    if (m === 0xe1) tiff(b, pos + 4, pos + 2 + length, s);
    if (m === 0xda) {
      // The scan runs to the end marker.
      const end = b.lastIndexOf(0xd9) > pos ? b.lastIndexOf(0xd9) + 1 : b.length;
      s.segments.push([pos, end]);
      s.boundaries.push(pos, pos + 2 + length, end - 2, end);
      break;
    }
    s.segments.push([pos, pos + 2 + length]);
    pos += 2 + length;
    s.boundaries.push(pos);
  }
}

function png(b, s) {
  let pos = 8;
  s.boundaries.push(8);
  while (pos + 8 <= b.length) {
    const length = be32(b, pos);
    const type = code(b, pos + 4);
    s.fields.push({ at: pos, width: 4, little: false, limits: type === 'eXIf' ? [MAX_EXIF, 0x7fffffff] : [0x7fffffff] });
    if (type === 'IHDR') s.fields.push({ at: pos + 8, width: 4, little: false, limits: [MAX_EDGE] }, { at: pos + 12, width: 4, little: false, limits: [MAX_EDGE] });
    if (type === 'eXIf') tiff(b, pos + 8, pos + 8 + length, s);
    s.segments.push([pos, pos + 12 + length]);
    s.boundaries.push(pos + 8, pos + 8 + length);
    pos += 12 + length;
    s.boundaries.push(pos);
  }
}

function webp(b, s) {
  s.fields.push({ at: 4, width: 4, little: true, limits: [b.length - 8] });
  let pos = 12;
  s.boundaries.push(8, 12);
  while (pos + 8 <= b.length) {
    const name = code(b, pos);
    const length = le32(b, pos + 4);
    s.fields.push({ at: pos + 4, width: 4, little: true, limits: name === 'EXIF' ? [MAX_EXIF, 8] : [length] });
    if (name === 'VP8X') s.fields.push({ at: pos + 12, width: 3, little: true, limits: [MAX_EDGE - 1] }, { at: pos + 15, width: 3, little: true, limits: [MAX_EDGE - 1] });
    if (name === 'VP8 ') s.fields.push({ at: pos + 14, width: 2, little: true, limits: [MAX_EDGE] }, { at: pos + 16, width: 2, little: true, limits: [MAX_EDGE] });
    if (name === 'EXIF') tiff(b, pos + 8, pos + 8 + length, s);
    s.segments.push([pos, pos + 8 + length + (length & 1)]);
    s.boundaries.push(pos + 8);
    pos += 8 + length + (length & 1);
    s.boundaries.push(pos);
  }
}

/** Boundaries of a JSON text: each structural character outside strings. */
function jsonText(b, start, stop, s) {
  let inString = false;
  for (let i = start; i < stop; i++) {
    const c = b[i];
    if (inString) {
      if (c === 0x5c) i++;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
      s.boundaries.push(i);
    } else if (c === 0x7b || c === 0x7d || c === 0x5b || c === 0x5d || c === 0x2c || c === 0x3a) {
      s.boundaries.push(i, i + 1);
    }
  }
  s.json = [start, stop];
}

function container(b, s, manifest) {
  const length = le32(b, 16);
  s.fields.push({ at: 16, width: 4, little: true, limits: [MAX_MANIFEST, length] });
  s.boundaries.push(16, 20, 20 + length, b.length - 16);
  jsonText(b, 20, 20 + length, s);
  let at = 20 + length;
  for (const size of [manifest.logo?.size ?? 0, ...manifest.photos.map((p) => p.size)]) {
    if (!size) continue;
    s.segments.push([at, at + size]);
    at += size;
    s.boundaries.push(at);
  }
}

/** @param {Uint8Array} b @returns {Structure} */
export function structure(b) {
  /** @type {Structure} */
  const s = { kind: 'other', boundaries: [0, b.length], fields: [], segments: [] };
  if (b[0] === 0xff && b[1] === 0xd8) { s.kind = 'jpeg'; jpeg(b, s); }
  else if (code(b, 0) === '\x89PNG') { s.kind = 'png'; png(b, s); }
  else if (code(b, 0) === 'RIFF' && code(b, 8) === 'WEBP') { s.kind = 'webp'; webp(b, s); }
  else if (code(b, 0) === 'Merk') {
    s.kind = 'project2';
    const length = le32(b, 16);
    container(b, s, JSON.parse(new TextDecoder().decode(b.subarray(20, 20 + length))));
  } else if (b[0] === 0x7b) { s.kind = 'project1'; jsonText(b, 0, b.length, s); }
  s.boundaries = [...new Set(s.boundaries)].filter((p) => p >= 0 && p <= b.length).sort((x, y) => x - y);
  s.segments = s.segments.filter(([a, z]) => a < z && z <= b.length);
  s.fields = s.fields.filter((f) => f.at >= 0 && f.at + f.width <= b.length);
  return s;
}
