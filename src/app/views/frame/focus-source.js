// Where the last input came from, so that focus rings show for keyboard users only.
//
// WebKit lets an element match :focus-visible whenever script or a dialog moved the focus there,
// even when a click started it all: the busy dialog, a dialog's first control, the control that
// a closing dialog gives the focus back to. After a click those rings stay hidden until a key
// is pressed.

/** Keys that only change other keys; pressed alone they are no keyboard use. */
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'OS']);

/** The attribute on the root element while the pointer was used last. */
export const POINTER_ATTRIBUTE = 'data-pointer';

let pointerLast = false;

/** @param {boolean} value */
function setPointerLast(value) {
  if (pointerLast === value) return;
  pointerLast = value;
  document.documentElement.toggleAttribute(POINTER_ATTRIBUTE, value);
}

/** Watches pointer and key presses before any control handles them. */
export function bindFocusSource() {
  document.addEventListener('pointerdown', () => setPointerLast(true), true);
  document.addEventListener('keydown', (event) => {
    if (!MODIFIERS.has(event.key)) setPointerLast(false);
  }, true);
}

/**
 * The element has the focus and it is to be shown: the engine would show it, and the last
 * input was not the pointer.
 * @param {Element} element
 */
export function focusShown(element) {
  if (pointerLast) return false;
  try {
    return element.matches(':focus-visible');
  } catch {
    return false;
  }
}
