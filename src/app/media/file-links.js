// Where a photo's bytes lie in a file the host knows: a link the host side makes when a file is
// chosen, dropped or saved, kept by the bytes themselves and passed on to the bytes kept from them.

/** @typedef {{ choice: number, index: number, offset: number }} ChosenSource */

/** @type {WeakMap<Blob, ChosenSource>} */
const sources = new WeakMap();

/**
 * Links `blob` to its place in a file the host knows.
 * @param {Blob} blob
 * @param {ChosenSource} source
 */
export function linkTo(blob, source) {
  sources.set(blob, source);
}

/**
 * Bytes kept from a linked file, read from `at` on, are that file's bytes there: the link passes
 * on to them.
 * @param {Blob} from
 * @param {Blob} kept
 * @param {number} [at]
 */
export function keptFrom(from, kept, at = 0) {
  const source = sources.get(from);
  if (source && at + kept.size <= from.size) sources.set(kept, { ...source, offset: source.offset + at });
}

/**
 * Where the host can copy these bytes from; null when it cannot.
 * @param {Blob} blob
 * @returns {ChosenSource | null}
 */
export function sourceOf(blob) {
  return sources.get(blob) ?? null;
}
