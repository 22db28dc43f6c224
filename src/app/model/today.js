// Today's date on the user's own clock and in the user's time zone, not UTC.

/**
 * "YYYY-MM-DD" of the local calendar day of `now`.
 * @param {Date} [now]
 */
export function today(now = new Date()) {
  const year = String(now.getFullYear()).padStart(4, '0');
  const month = String(now.getMonth() + 1).padStart(2, '0');
  const day = String(now.getDate()).padStart(2, '0');
  return `${year}-${month}-${day}`;
}
