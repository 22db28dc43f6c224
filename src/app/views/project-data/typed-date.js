// Eight digits typed in a row into the date field are its day, month and year in the field's own
// order (in German "03122026" is 03.12.2026). WebKitGTK's date field does not move on to the
// month once the day has its two digits, so every further digit would land in the day again (the
// eight gave 26.01.2027): the run of digits is followed here, and its eighth digit sets the date.
import { isDate } from '../../model/index.js';

/** Keys that leave a run of digits going. */
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock']);

/** @typedef {'day' | 'month' | 'year'} DatePart */

/**
 * The order of day, month and year in dates of `locale`, as its date fields show them.
 * @param {string} locale
 * @returns {DatePart[]}
 */
export function partOrder(locale) {
  try {
    const parts = new Intl.DateTimeFormat(locale, { day: '2-digit', month: '2-digit', year: 'numeric' }).formatToParts(new Date(2026, 11, 3));
    const order = /** @type {DatePart[]} */ (parts.map((p) => p.type).filter((t) => t === 'day' || t === 'month' || t === 'year'));
    if (order.length === 3) return order;
  } catch {
    // An unknown locale reads as German.
  }
  return ['day', 'month', 'year'];
}

/**
 * The date of a run of eight digits in the given order (the year with four), "YYYY-MM-DD", or
 * null when there is no such day.
 * @param {string} digits
 * @param {readonly DatePart[]} [order]
 */
export function dateOfDigits(digits, order = ['day', 'month', 'year']) {
  if (!/^[0-9]{8}$/.test(digits)) return null;
  /** @type {Record<DatePart, string>} */
  const got = { day: '', month: '', year: '' };
  let at = 0;
  for (const part of order) {
    const length = part === 'year' ? 4 : 2;
    got[part] = digits.slice(at, at + length);
    at += length;
  }
  const value = `${got.year}-${got.month}-${got.day}`;
  return isDate(value) ? value : null;
}

/** Follows what is typed into the date field; once at start. */
export function bindTypedDate() {
  const field = /** @type {HTMLInputElement | null} */ (document.getElementById('date'));
  if (!field) return;
  let digits = '';
  const restart = () => {
    digits = '';
  };
  field.addEventListener('focus', restart);
  field.addEventListener('pointerdown', restart);
  field.addEventListener('keydown', (event) => {
    if (MODIFIERS.has(event.key)) return;
    if (event.isComposing || event.ctrlKey || event.altKey || event.metaKey || !/^[0-9]$/.test(event.key)) {
      restart();
      return;
    }
    digits += event.key;
    if (digits.length < 8) return;
    const value = dateOfDigits(digits, partOrder(navigator.language));
    restart();
    if (!value) return;
    // The eighth digit goes nowhere else: the field takes the date whole, as if picked.
    event.preventDefault();
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
  });
}
