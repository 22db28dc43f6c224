// The date and time that cameras, phones and messengers write into a photo's file name
// ("IMG_20260501_143526", "WhatsApp Image 2026-05-01 at 14.35.26", …), as a key to put photos in
// order. Only an order: a file name is no evidence, so this never becomes the photo's date. Pure.

/** Years a photo's name may carry; a later year is still a key (clocks are set wrong). */
const FIRST_YEAR = 1900;
const LAST_YEAR = 2099;

// "20260501", optionally followed by "_143526", "-143526", "T143526" or "143526" and milliseconds.
const COMPACT = /(?<!\d)(\d{4})(\d{2})(\d{2})(?:[-_T ]?(\d{2})(\d{2})(\d{2})\d{0,3})?(?!\d)/g;
// "2026-05-01" (or with "_" or "."), optionally followed by a time "14.35.26", "14-35-26", "14:35:26".
const SEPARATED = /(?<!\d)(\d{4})([-_.])(\d{2})\2(\d{2})(?:(?:[-_T. ]| at )(\d{2})([-_.:])(\d{2})\6(\d{2}))?(?!\d)/g;

/**
 * The two forms, each with the parts of its match: year, month, day, hour, minute, second.
 * @type {[RegExp, (m: RegExpExecArray) => [string, string, string, string?, string?, string?]][]}
 */
const FORMS = [
  [COMPACT, (m) => [m[1], m[2], m[3], m[4], m[5], m[6]]],
  [SEPARATED, (m) => [m[1], m[3], m[4], m[5], m[7], m[8]]],
];

/** @param {number} year @param {number} month @param {number} day */
function validDay(year, month, day) {
  if (year < FIRST_YEAR || year > LAST_YEAR || month < 1 || month > 12 || day < 1) return false;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
  return day <= days;
}

/**
 * "YYYY-MM-DD HH:MM:SS" of a date with its time, or of midnight when the time is missing or no
 * time of day; "" when the date is none.
 * @param {string} year @param {string} month @param {string} day
 * @param {string | undefined} hour @param {string | undefined} minute @param {string | undefined} second
 */
function keyOf(year, month, day, hour, minute, second) {
  if (!validDay(Number(year), Number(month), Number(day))) return '';
  const clock = hour !== undefined && Number(hour) <= 23 && Number(minute) <= 59 && Number(second) <= 59
    ? `${hour}:${minute}:${second}`
    : '00:00:00';
  return `${year}-${month}-${day} ${clock}`;
}

/**
 * The first valid date (with its time, if the name gives one) in a file name.
 * @param {string | undefined} name the original file name, "" when unknown
 * @returns {string} "YYYY-MM-DD HH:MM:SS", or "" when the name holds no date
 */
export function nameDateKey(name) {
  if (!name) return '';
  /** @type {{ at: number, key: string }[]} */
  const found = [];
  for (const [pattern, pick] of FORMS) {
    pattern.lastIndex = 0;
    for (let m = pattern.exec(name); m; m = pattern.exec(name)) {
      const key = keyOf(...pick(m));
      if (key) {
        found.push({ at: m.index, key });
        break;
      }
      // What looked like a date and its time may hide a date behind its first digits.
      pattern.lastIndex = m.index + 1;
    }
  }
  found.sort((a, b) => a.at - b.at);
  return found[0]?.key ?? '';
}
