// The file names of the original photos once they leave the project (into a folder or a ZIP):
// the photo's own name, else "Foto 07.jpg"; cleaned as one file name (the host cleans a folder's
// names the same way); a name already taken gets " (2)", " (3)" … before its extension. Pure.

/** The most bytes of UTF-8 a cleaned name keeps, before any " (2)". */
export const MAX_NAME_BYTES = 200;
export const SUMS_NAME = 'SHA256SUMS';
const EXTENSION_ROOM = 16;

/** @type {Record<string, string>} */
const EXTENSIONS = { 'image/jpeg': 'jpg', 'image/png': 'png', 'image/webp': 'webp' };

const encoder = new TextEncoder();

/** @param {string} text */
function bytesOf(text) {
  return encoder.encode(text).length;
}

/**
 * Where the extension's dot is, or -1; a dot at the start names a hidden file.
 * @param {string} name
 */
function extensionAt(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? dot : -1;
}

/**
 * No slash and no control character (each becomes "_"), at most MAX_NAME_BYTES bytes, cut
 * between characters, the extension kept; null when nothing usable is left.
 * @param {string} name
 * @returns {string | null}
 */
export function cleanName(name) {
  // eslint-disable-next-line no-control-regex
  let cleaned = name.replace(/[/\u0000-\u001f\u007f-\u009f]/g, '_');
  if (bytesOf(cleaned) > MAX_NAME_BYTES) {
    const dot = extensionAt(cleaned);
    const extension = dot >= 0 && bytesOf(cleaned.slice(dot)) <= EXTENSION_ROOM ? cleaned.slice(dot) : '';
    let stem = '';
    let room = MAX_NAME_BYTES - bytesOf(extension);
    for (const character of cleaned.slice(0, cleaned.length - extension.length)) {
      room -= bytesOf(character);
      if (room < 0) break;
      stem += character;
    }
    cleaned = stem + extension;
  }
  return cleaned === '' || cleaned === '.' || cleaned === '..' ? null : cleaned;
}

/**
 * The name a photo leaves the project under: its own, else "Foto" with its number in two digits.
 * @param {{ name?: string, blob: Blob }} photo
 * @param {number} index its place in the list, from 0
 */
export function originalName(photo, index) {
  return cleanName(photo.name ?? '') ?? `Foto ${String(index + 1).padStart(2, '0')}.${EXTENSIONS[photo.blob.type] ?? 'jpg'}`;
}

/**
 * The name of the `n`-th try: the name itself for 1, else with " (n)" before the extension.
 * @param {string} name
 * @param {number} n
 */
export function numberedName(name, n) {
  if (n <= 1) return name;
  const dot = extensionAt(name);
  return dot < 0 ? `${name} (${n})` : `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
}

/**
 * The first numbered form of `name` not in `taken`, which it joins.
 * @param {string} name
 * @param {Set<string>} taken
 */
export function freeName(name, taken) {
  let n = 1;
  while (taken.has(numberedName(name, n))) n += 1;
  const free = numberedName(name, n);
  taken.add(free);
  return free;
}

/**
 * One line of SHA256SUMS as `sha256sum` writes it: a name with a backslash or a line break is
 * escaped, and its line begins with a backslash.
 * @param {string} hex 64 lower-case hexadecimal digits
 * @param {string} name
 */
export function sumsLine(hex, name) {
  const escaped = name.replace(/\\/g, '\\\\').replace(/\n/g, '\\n');
  return `${escaped === name ? '' : '\\'}${hex}  ${escaped}\n`;
}
