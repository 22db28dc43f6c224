// Shared material for the project file tests: manifests, containers and stand-in image bytes.
import { PROJECT_HEAD, PROJECT_END } from '../../src/app/formats/project-file/index.js';

/** `n` bytes that start like an image of `type`, filled with `seed`. */
export function imageBytes(type, n, seed = 1) {
  const bytes = new Uint8Array(n).fill(seed);
  const signature = {
    'image/jpeg': [0xff, 0xd8, 0xff],
    'image/png': [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
    'image/webp': [0x52, 0x49, 0x46, 0x46, 0, 0, 0, 0, 0x57, 0x45, 0x42, 0x50],
  }[type];
  if (signature) bytes.set(signature, 0);
  return bytes;
}

export const mark = (over = {}) => ({ type: 'arrow', color: 'red', x1: 0, y1: 0.25, x2: 1, y2: 0.5, ...over });

/** A valid version 2 manifest with one photo per entry of `sizes`; `over` replaces members. */
export function manifest(over = {}, sizes = [30]) {
  return {
    format: 'MerkaloBilder',
    version: 2,
    project: 'Wohnhaus Bergstraße',
    location: 'Köln',
    date: '2026-12-14',
    author: 'Jörg Müller',
    logo: null,
    perPage: 4,
    quality: 'standard',
    photos: sizes.map((size) => ({ type: 'image/jpeg', size, caption: '', date: '', marks: [] })),
    ...over,
  };
}

const concat = (parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};
export { concat };

/**
 * A version 2 container. `description` is an object (encoded as JSON) or raw text/bytes;
 * `parts` the logo and photo bytes; `length` overrides the length field, `end` the end marker.
 */
export function container(description, parts = [], { length, end = PROJECT_END, head = PROJECT_HEAD } = {}) {
  const body = description instanceof Uint8Array
    ? description
    : new TextEncoder().encode(typeof description === 'string' ? description : JSON.stringify(description));
  const field = new Uint8Array(4);
  new DataView(field.buffer).setUint32(0, length ?? body.length, true);
  return concat([head, field, body, ...parts, end]);
}

/** A version 2 file whose parts match `m`'s sizes (photo i filled with i + 1). */
export function validFile(m) {
  const parts = [];
  if (m.logo) parts.push(imageBytes(m.logo.type, m.logo.size, 200));
  m.photos.forEach((p, i) => parts.push(imageBytes(p.type, p.size, i + 1)));
  return container(m, parts);
}

/**
 * A Blob that records every range read from it, so tests can tell that no read took the whole
 * file. A read that starts at `shortAt` comes up one byte short, as if the file had been cut.
 */
export function watchedFile(bytes, { shortAt } = {}) {
  const blob = new Blob([bytes]);
  const reads = [];
  return {
    reads,
    size: blob.size,
    type: '',
    slice(start, stop) {
      reads.push([start, stop]);
      return blob.slice(start, start === shortAt ? stop - 1 : stop);
    },
    text: () => blob.text(),
    arrayBuffer: () => blob.arrayBuffer(),
  };
}

export const bytesOfBlob = async (blob) => new Uint8Array(await blob.arrayBuffer());
