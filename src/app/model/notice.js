// The error convention: a `Notice` carries a German message that is shown to the user as it is.

export const INVALID_PROJECT = 'Keine gültige MerkaloBilder-Projektdatei.';

// The scripts are bundled separately, so each may carry its own copy of this class; a shared
// mark lets `instanceof` recognise a Notice from any of them.
const MARK = Symbol.for('merkalobilder.notice');

export class Notice extends Error {
  /** @param {string} message */
  constructor(message) {
    super(message);
    this.name = 'Notice';
    Object.defineProperty(this, MARK, { value: true });
  }

  /** @param {unknown} value */
  static [Symbol.hasInstance](value) {
    return typeof value === 'object' && value !== null && /** @type {any} */ (value)[MARK] === true;
  }
}

/** Longest host text shown to the user. */
const MAX_HOST_TEXT = 300;

/**
 * A host command's refusal as a `Notice`: the host's German text cut to `MAX_HOST_TEXT`
 * characters, or `fallback` when the bridge refused without one.
 * @param {unknown} error
 * @param {string} fallback
 */
export function hostNotice(error, fallback) {
  return new Notice(typeof error === 'string' ? error.slice(0, MAX_HOST_TEXT) : fallback);
}

/**
 * Raises a `Notice` with `message` unless `condition` holds.
 * @param {unknown} condition
 * @param {string} [message]
 * @returns {asserts condition}
 */
export function check(condition, message = INVALID_PROJECT) {
  if (!condition) throw new Notice(message);
}
