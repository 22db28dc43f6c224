// Captions and project data never hold a character the project file refuses: typed or pasted
// text is cleaned before any other handler of the field reads it.
import { cleanText } from '../../model/index.js';

/** The single-line project data fields, and a plan's name. */
const LINE_FIELDS = new Set(['project', 'location', 'author', 'plan-name']);

/**
 * Whether `target` is a field that is cleaned, and how.
 * @param {EventTarget | null} target
 * @returns {'caption' | 'line' | null}
 */
function kindOf(target) {
  if (target instanceof HTMLTextAreaElement && target.classList.contains('caption')) return 'caption';
  if (target instanceof HTMLInputElement && LINE_FIELDS.has(target.id)) return 'line';
  return null;
}

/** @param {Event} event */
function clean(event) {
  const kind = kindOf(event.target);
  if (!kind) return;
  const field = /** @type {HTMLInputElement | HTMLTextAreaElement} */ (event.target);
  const value = field.value;
  const text = cleanText(value, kind === 'line');
  if (text === value) return;
  // The caret stays behind the same character it was behind before.
  const caret = field.selectionEnd ?? value.length;
  const at = cleanText(value.slice(0, caret), kind === 'line').length;
  field.value = text;
  field.setSelectionRange(at, at);
}

let bound = false;

/** Installs the one listener, in the capture phase of the document, so it runs first. */
export function bindCleanInput() {
  if (bound) return;
  bound = true;
  document.addEventListener('input', clean, true);
}
