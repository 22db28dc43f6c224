// Project data, logo and local memory, as the rest of the window uses them.
import { bindFields } from './fields.js';
import { bindLogoView } from './logo-view.js';
import { bindLogo } from './logo.js';
import { bindMemory } from './memory.js';
import { bindTypedDate } from './typed-date.js';

export { header, showHeader } from './fields.js';
export { setLogo } from './logo-view.js';
export { chooseLogo } from './logo.js';
export { remember } from './memory.js';
export { init } from './init.js';

/** @typedef {import('./logo-view.js').LogoImage} LogoImage */

/** The fields, the logo control and the local memory follow the model; once at start. */
export function bindProjectData() {
  bindFields();
  bindTypedDate();
  bindLogoView();
  bindLogo();
  bindMemory();
}
