// The damaged files: mutations of a seed at the places its structure gives. Case `index` of a
// reader is always the same file: even numbers walk the fixed list (every truncation at a
// structure boundary, every special value of every length field), odd numbers are random.
import { prng, caseSeed } from './prng.mjs';

/** @typedef {import('./structure.mjs').Structure} Structure */
/** @typedef {import('./structure.mjs').Field} Field */
/** @typedef {{ name: string, bytes: Uint8Array, structure: Structure }} Seed */

const concat = (...parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};
const utf8 = (text) => new TextEncoder().encode(text);

/** 0, 1, each limit and one more, and the largest value the field holds. */
export function specialValues(/** @type {Field} */ field) {
  const max = 2 ** (8 * field.width) - 1;
  return [...new Set([0, 1, ...field.limits.flatMap((l) => [l, l + 1]), max])].filter((v) => v >= 0 && v <= max);
}

function setField(bytes, /** @type {Field} */ field, value) {
  const b = bytes.slice();
  for (let i = 0; i < field.width; i++) {
    const byte = Math.floor(value / 2 ** (8 * i)) & 0xff;
    b[field.little ? field.at + i : field.at + field.width - 1 - i] = byte;
  }
  return b;
}

/** The fixed cases of one seed. @param {Seed} seed */
function fixedCases(seed) {
  const { bytes, structure: s } = seed;
  const cases = [];
  for (const at of s.boundaries) {
    for (const cut of [at - 1, at, at + 1]) {
      if (cut >= 0 && cut < bytes.length) cases.push({ what: `${seed.name} cut at ${cut}`, make: () => bytes.subarray(0, cut) });
    }
  }
  for (const field of s.fields) {
    for (const value of specialValues(field)) {
      cases.push({ what: `${seed.name} field at ${field.at} = ${value}`, make: () => setField(bytes, field, value) });
    }
  }
  return cases;
}

const fixedMemo = new WeakMap();
/** @param {Seed[]} seeds */
function fixedList(seeds) {
  let list = fixedMemo.get(seeds);
  if (!list) {
    list = seeds.flatMap(fixedCases);
    fixedMemo.set(seeds, list);
  }
  return list;
}

/** A random place: mostly a structure boundary. */
const place = (r, b, s) => (r.chance(0.6) ? r.pick(s.boundaries) : r.int(b.length + 1));

const JUNK = [[0x00], [0xff], [0xff, 0xd8], [0xff, 0xda], [0xff, 0xd9], [0xff, 0xff, 0xff, 0xff], [0x49, 0x49, 0x2a, 0x00],
  [0x4d, 0x4d, 0x00, 0x2a], [0xc3, 0x28], [0xef, 0xbb, 0xbf], [0xed, 0xa0, 0x80]];

/** Mutations of the bytes; each takes a generator, the bytes and their structure. */
const BYTE_MUTATIONS = {
  'bit flips': (r, b) => {
    const out = b.slice();
    for (let k = 1 + r.int(8); k > 0 && out.length; k--) out[r.int(out.length)] ^= 1 << r.int(8);
    return out;
  },
  truncation: (r, b, s) => b.subarray(0, Math.max(0, Math.min(b.length, r.pick(s.boundaries) + r.int(5) - 2))),
  'inserted bytes': (r, b, s) => {
    const at = place(r, b, s);
    const junk = r.chance(0.5) ? Uint8Array.from(r.pick(JUNK)) : Uint8Array.from({ length: 1 + r.int(32) }, () => r.int(256));
    return concat(b.subarray(0, at), junk, b.subarray(at));
  },
  'deleted bytes': (r, b, s) => {
    const at = place(r, b, s);
    return concat(b.subarray(0, at), b.subarray(Math.min(b.length, at + 1 + r.int(16))));
  },
  'length field': (r, b, s) => {
    if (!s.fields.length) return BYTE_MUTATIONS['bit flips'](r, b, s);
    const field = r.pick(s.fields);
    return setField(b, field, r.chance(0.8) ? r.pick(specialValues(field)) : r.int(2 ** (8 * field.width)));
  },
  'repeated segment': (r, b, s) => {
    if (!s.segments.length) return BYTE_MUTATIONS['inserted bytes'](r, b, s);
    const [a, z] = r.pick(s.segments);
    const times = r.pick([1, 2, 50]);
    const copies = Array.from({ length: times }, () => b.subarray(a, z));
    return concat(b.subarray(0, z), ...copies, b.subarray(z));
  },
  'reordered segments': (r, b, s) => {
    if (s.segments.length < 2) return BYTE_MUTATIONS['deleted bytes'](r, b, s);
    const i = r.int(s.segments.length - 1);
    const [a1, z1] = s.segments[i];
    const [a2, z2] = s.segments[i + 1];
    if (z1 > a2) return b.slice();
    return concat(b.subarray(0, a1), b.subarray(a2, z2), b.subarray(z1, a2), b.subarray(a1, z1), b.subarray(z2));
  },
};

// Sizes at the limits of a photo (32 MiB) and the logo (2 MiB), and numbers JSON holds badly.
const WEIRD = [null, true, false, -1, 0, 1, 2, 4, 23, 24, 0.5, -0, 2 ** 21, 2 ** 21 + 1, 2 ** 25, 2 ** 25 + 1,
  2 ** 31, 2 ** 32 - 1, 2 ** 32, 2 ** 53, 2 ** 53 + 2, 1e308,
  '', '2', 'x'.repeat(181), 'a\u000bb', 'a\u0007b', 'a\rb', '\ud800', '2024-02-30', 'image/gif', 'IMAGE/PNG', [], {}, [[]],
  { type: 'image/png', size: 30 }, 'data:image/png;base64,', 'data:image/png;base64,AAAA=AAA', 'data:image/gif;base64,AAAA'];

/** The places in a parsed description where a value can be replaced. */
function valuePaths(data) {
  const paths = [];
  const walk = (value, path, depth) => {
    if (depth > 4 || value === null || typeof value !== 'object') return;
    for (const key of Object.keys(value).slice(0, 12)) {
      paths.push([...path, key]);
      walk(value[key], [...path, key], depth + 1);
    }
  };
  walk(data, [], 0);
  return paths;
}

/** Mutations of the JSON text: the text in, the text out (or bytes for broken encodings). */
const JSON_MUTATIONS = {
  'damaged JSON': (r, text) => {
    const at = r.int(text.length + 1);
    const junk = r.pick(['{', '}', '[', ']', '"', ',', ':', '\\', '\\u', ' ', '\u0000', 'nul', '1e999', '-', '']);
    return text.slice(0, at) + junk + text.slice(at + r.int(3));
  },
  'duplicate keys': (r, text) => {
    const member = r.pick(['"version":1', '"version":2', '"format":"x"', '"photos":[]', '"logo":null', '"perPage":3', '"size":24']);
    // Before the first member the later original wins; after the last one the copy wins.
    return r.chance(0.5) ? text.replace('{', `{${member},`) : text.replace(/}\s*$/, `,${member}}`);
  },
  'deep nesting': (r, text) => {
    const d = r.pick([64, 1000, 100000]);
    const deep = r.chance(0.5) ? '['.repeat(d) + ']'.repeat(d) : '{"a":'.repeat(d) + '1' + '}'.repeat(d);
    return r.chance(0.5) ? text.replace('"marks":[]', `"marks":${deep}`) : text.replace(/}\s*$/, `,"x":${deep}}`);
  },
  'changed value': (r, text) => {
    const data = JSON.parse(text);
    const paths = valuePaths(data);
    if (!paths.length) return text;
    const path = r.pick(paths);
    let parent = data;
    for (const key of path.slice(0, -1)) parent = parent[key];
    const key = path[path.length - 1];
    const how = r.int(10);
    if (how === 0) delete parent[key];
    else if (how === 1) parent[`${key}2`] = parent[key];
    else if (how === 2 && Array.isArray(parent[key])) parent[key] = Array.from({ length: r.pick([151, 501]) }, () => parent[key][0] ?? 0);
    // 64 photos of the largest size reach the 2 GiB of photo data exactly; 65 pass it.
    else if (how === 3 && Array.isArray(data.photos) && data.photos[0]) data.photos = Array.from({ length: r.pick([64, 65]) }, () => ({ ...data.photos[0], size: 32 * 1048576 }));
    else parent[key] = r.pick(WEIRD);
    return JSON.stringify(data);
  },
};

/** The description inside a project seed, and a way to put a changed one back. */
function jsonPart(seed) {
  const [a, z] = seed.structure.json;
  const text = new TextDecoder().decode(seed.bytes.subarray(a, z));
  const rebuild = (/** @type {Uint8Array} */ body, r) => {
    if (seed.structure.kind !== 'project2') return body;
    const length = new Uint8Array(4);
    // Mostly the true length, so that the change reaches the parser and the checks.
    const n = r.chance(0.85) ? body.length : r.pick([0, 1, body.length - 1, body.length + 1, 2 ** 32 - 1]);
    new DataView(length.buffer).setUint32(0, n >>> 0, true);
    return concat(seed.bytes.subarray(0, 16), length, body, seed.bytes.subarray(z));
  };
  return { text, rebuild };
}

/**
 * Case `index` for a reader over `seeds`: its description and bytes.
 * @param {Seed[]} seeds
 * @param {number} runSeed
 * @param {string} reader
 * @param {number} index
 * @returns {{ what: string, bytes: Uint8Array }}
 */
export function makeCase(seeds, runSeed, reader, index) {
  const fixed = fixedList(seeds);
  if (index % 2 === 0 && index / 2 < fixed.length) {
    const c = fixed[index / 2];
    return { what: c.what, bytes: c.make() };
  }
  const r = prng(caseSeed(runSeed, reader, index));
  const seed = r.pick(seeds);
  let bytes = seed.bytes;
  const steps = [];
  if (seed.structure.json && r.chance(0.5)) {
    const name = r.pick(Object.keys(JSON_MUTATIONS));
    const { text, rebuild } = jsonPart(seed);
    let body = utf8(JSON_MUTATIONS[name](r, text));
    if (r.chance(0.1)) body = concat(Uint8Array.from(r.pick(JUNK)), body);
    bytes = rebuild(body, r);
    steps.push(name);
  }
  for (let k = steps.length ? r.int(2) : 1 + r.int(3); k > 0; k--) {
    const name = r.pick(Object.keys(BYTE_MUTATIONS));
    // The structure of the seed guides the first change; later ones see it shifted, as in real damage.
    bytes = BYTE_MUTATIONS[name](r, bytes, seed.structure);
    steps.push(name);
  }
  return { what: `${seed.name}: ${steps.join(', ')}`, bytes };
}

/** @param {Seed[]} seeds */
export const fixedCount = (seeds) => fixedList(seeds).length;
