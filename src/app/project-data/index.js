// Project data, logo and local memory, as the rest of the window uses them.
import { bindFields } from './fields.js';
import { bindLogoView } from './logo-view.js';
import { bindLogo } from './logo.js';
import { bindMemory } from './memory.js';

export { HEADER_KEYS, isDate, textOK, validHeader } from './validate.js';
export { dataURL, unpack, UNREADABLE_FILE, DAMAGED_DATA } from './data-url.js';
export { header, refreshHeader, showHeader } from './fields.js';
export { setLogo } from './logo-view.js';
export { parseLogo, LOGO_EDGE, LOGO_TOO_LARGE } from './parse-logo.js';
export { chooseLogo, removeLogo, ADDING_LOGO } from './logo.js';
export { remember, MEMORY_KEY, MEMORY_FAILED } from './memory.js';
export { init, LOADING, RESTORE_FAILED } from './init.js';

/** @typedef {import('./logo-view.js').LogoImage} LogoImage */

/** The fields, the logo control and the local memory follow the model; once at start. */
export function bindProjectData() {
  bindFields();
  bindLogoView();
  bindLogo();
  bindMemory();
}
