// The web view's local key-value store. It may be missing, full or refuse access; the
// window keeps working without it.

/**
 * The stored value, or null when there is none or the store cannot be read.
 * @param {string} key
 * @returns {string | null}
 */
export function getStored(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Stores a value; false when the store refused it.
 * @param {string} key
 * @param {string} value
 */
export function setStored(key, value) {
  try {
    window.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}
