// The window's title names the project and shows unsaved changes: "*Bergstraße 12 – MerkaloBilder".
import { state } from '../../model/index.js';
import { currentFileName, onCurrentFileChange, showWindowTitle } from '../../host/index.js';

export const APP_NAME = 'MerkaloBilder';
const SEPARATOR = ' – ';
/** Characters a window title holds at most (the host keeps no more). */
export const MAX_TITLE = 200;
// The name gets what "*" and the program's name leave, whether "*" shows or not, so that it
// does not change as the project is saved and changed again.
const MAX_NAME = MAX_TITLE - 1 - SEPARATOR.length - APP_NAME.length;

/**
 * The name without its extension ("Bergstraße 12.merkalobilder" → "Bergstraße 12").
 * @param {string} name
 */
function withoutExtension(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/**
 * One line of at most MAX_NAME characters (code points), "…" where it was cut.
 * @param {string} name
 */
function fitted(name) {
  const characters = Array.from(name.replace(/[\u0000-\u001f\u007f-\u009f]/g, '').trim());
  if (characters.length <= MAX_NAME) return characters.join('');
  return characters.slice(0, MAX_NAME - 1).join('').trimEnd() + '…';
}

/**
 * The title for the project's file (its name, or null), its "Projekt / Objekt" and whether it
 * has unsaved changes. Pure.
 * @param {{ fileName: string | null, project: string, dirty: boolean }} project
 */
export function windowTitle({ fileName, project, dirty }) {
  const name = fitted(fileName ? withoutExtension(fileName) : '') || fitted(project);
  return (dirty ? '*' : '') + (name ? name + SEPARATOR : '') + APP_NAME;
}

/** Keeps the title in step with the project and its file; once at start. */
export function bindWindowTitle() {
  const follow = () =>
    showWindowTitle(windowTitle({ fileName: currentFileName(), project: state.header.project, dirty: state.dirty }));
  state.subscribe(follow);
  onCurrentFileChange(follow);
  follow();
}
