// Reads the capture date with its time of day and the orientation from one EXIF block, and
// nothing else.

/** Entries examined in one directory at most. */
export const MAX_ENTRIES = 4096;

const ORIENTATION = 0x0112;
const EXIF_IFD = 0x8769;
const DATE_ORIGINAL = 0x9003;
const DATE_DIGITIZED = 0x9004;
const DATE_TIME = 0x0132;
const SHORT = 3;
const LONG = 4;
const ASCII = 2;

/** @typedef {{ orientation: number, date: string }} ExifFacts */
/** @typedef {ExifFacts & { time: string }} ExifClock */

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/**
 * "YYYY-MM-DD" for a valid calendar date written YYYY:MM:DD (either separator ":" or "-"),
 * else the empty text. The date is taken as written; no clock or time zone is involved.
 * @param {string} text ten characters
 */
export function calendarDate(text) {
  const m = /^([0-9]{4})[:-]([0-9]{2})[:-]([0-9]{2})$/.exec(text);
  if (!m) return '';
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  if (year < 1 || month < 1 || month > 12) return '';
  const days = month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
  if (day < 1 || day > days) return '';
  return `${m[1]}-${m[2]}-${m[3]}`;
}

/**
 * The time of day behind a capture date: " HH:MM:SS" gives "HH:MM:SS", " HH:MM" (seconds left
 * out, or blank as some cameras write them) gives "HH:MM"; anything else the empty text. The
 * clock as written: no time zone is applied and nothing is filled in.
 * @param {string} text the characters behind the ten of the date, at most nine
 */
export function clockTime(text) {
  const m = /^ ([0-9]{2}):([0-9]{2})(?::([0-9]{2})|(?::? *))?\0*$/.exec(text);
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return '';
  if (m[3] === undefined) return `${m[1]}:${m[2]}`;
  // 60 is a leap second as the clock showed it.
  return Number(m[3]) > 60 ? '' : `${m[1]}:${m[2]}:${m[3]}`;
}

/**
 * Orientation and capture date of an EXIF block (optionally behind "Exif\0\0"), or nothing
 * when the block holds no TIFF structure. Never follows GPS, thumbnail or next-directory links.
 * @param {Uint8Array} block
 * @param {boolean} requirePreamble
 * @returns {ExifFacts | undefined}
 */
export function readExif(block, requirePreamble) {
  const facts = readExifClock(block, requirePreamble);
  return facts && { orientation: facts.orientation, date: facts.date };
}

/**
 * As `readExif`, with the time of day written behind the chosen date (same tag, same choice).
 * @param {Uint8Array} block
 * @param {boolean} requirePreamble
 * @returns {ExifClock | undefined}
 */
export function readExifClock(block, requirePreamble) {
  const preamble = block.length >= 6 &&
    block[0] === 0x45 && block[1] === 0x78 && block[2] === 0x69 && block[3] === 0x66 &&
    block[4] === 0 && block[5] === 0;
  if (requirePreamble && !preamble) return undefined;
  const tiff = block.subarray(preamble ? 6 : 0);
  const size = tiff.length;
  if (size < 8) return undefined;
  const view = new DataView(tiff.buffer, tiff.byteOffset, size);
  let little;
  if (tiff[0] === 0x49 && tiff[1] === 0x49) little = true;
  else if (tiff[0] === 0x4d && tiff[1] === 0x4d) little = false;
  else return undefined;
  const u16 = (/** @type {number} */ at) => view.getUint16(at, little);
  const u32 = (/** @type {number} */ at) => view.getUint32(at, little);
  if (u16(2) !== 42) return undefined;

  let orientation = 1;
  let exifIfd = 0;
  /** @type {Map<number, { date: string, time: string }>} */
  const dates = new Map();

  // Offsets are at most 2^32 - 1 and are summed as doubles, which cannot wrap.
  /** @param {number} offset @param {boolean} main */
  function directory(offset, main) {
    if (offset < 8 || offset + 2 > size) return;
    const count = Math.min(u16(offset), MAX_ENTRIES);
    for (let i = 0; i < count; i++) {
      const at = offset + 2 + 12 * i;
      if (at + 12 > size) return;
      const tag = u16(at);
      const type = u16(at + 2);
      const n = u32(at + 4);
      if (main && tag === ORIENTATION && type === SHORT && n === 1) {
        const value = u16(at + 8);
        if (value >= 1 && value <= 8) orientation = value;
      } else if (main && tag === EXIF_IFD && type === LONG && n === 1) {
        exifIfd = u32(at + 8);
      } else if ((tag === DATE_ORIGINAL || tag === DATE_DIGITIZED || tag === DATE_TIME) &&
        type === ASCII && n >= 10) {
        const text = u32(at + 8);
        if (text < 8 || text + n > size) continue;
        const date = calendarDate(String.fromCharCode(...tiff.subarray(text, text + 10)));
        if (!date) continue;
        const rest = tiff.subarray(text + 10, text + Math.min(n, 19));
        dates.set(tag, { date, time: clockTime(String.fromCharCode(...rest)) });
      }
    }
  }

  directory(u32(4), true);
  // The sub-directory is read once and nothing behind it is followed, so loops cannot arise.
  if (exifIfd !== 0) directory(exifIfd, false);
  const chosen = dates.get(DATE_ORIGINAL) ?? dates.get(DATE_DIGITIZED) ?? dates.get(DATE_TIME);
  return { orientation, date: chosen?.date ?? '', time: chosen?.time ?? '' };
}
