// Project data, logo and local memory, as the rest of the window uses them.
import { projectHooks } from '../project/state.js';
import { showHeader } from './fields.js';
import { remember } from './memory.js';

export { HEADER_KEYS, isDate, textOK, validHeader } from './validate.js';
export { dataURL, unpack, UNREADABLE_FILE, DAMAGED_DATA } from './data-url.js';
export { header, refreshHeader, showHeader } from './fields.js';
export { setLogo } from './logo-view.js';
export { parseLogo, LOGO_EDGE, LOGO_TOO_LARGE } from './parse-logo.js';
export { chooseLogo, removeLogo, ADDING_LOGO } from './logo.js';
export { remember, MEMORY_KEY, MEMORY_FAILED } from './memory.js';
export { init, LOADING, RESTORE_FAILED } from './init.js';

/** @typedef {import('./logo-view.js').LogoImage} LogoImage */

// Every swap of the whole project shows its data and logo and is remembered.
projectHooks.showHeader = showHeader;
projectHooks.remember = remember;
