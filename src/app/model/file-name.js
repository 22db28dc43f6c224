// A photo's original file name as it is kept with the photo: the last part of a path, the
// caption's character rules, at most 255 characters. Pure.
import { cleanText } from './text-rules.js';
import { MAX_FILE_NAME } from './limits.js';

/**
 * @param {unknown} value a file's name or path as a picker, a drop or a file gave it
 * @returns {string} the name, or "" when none is known
 */
export function fileName(value) {
  if (typeof value !== 'string') return '';
  const base = value.slice(Math.max(value.lastIndexOf('/'), value.lastIndexOf('\\')) + 1);
  let name = cleanText(base, true).trim();
  if (name.length > MAX_FILE_NAME) {
    name = name.slice(0, MAX_FILE_NAME);
    const last = name.charCodeAt(name.length - 1);
    if (last >= 0xd800 && last <= 0xdbff) name = name.slice(0, -1);
  }
  return name;
}
