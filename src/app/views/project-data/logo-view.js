// The logo control as a view of the model: "Firmenlogo hinzufügen" without a logo, the logo row
// with one.
import { state } from '../../model/index.js';

/** @typedef {import('../../media/parse-logo.js').LogoImage} LogoImage */

/**
 * Makes `image` the project's logo; the control follows.
 * @param {LogoImage | null} image
 */
export function setLogo(image) {
  state.setLogo(image ?? null);
}

/** Shows the model's logo. */
function showLogo() {
  const logo = state.logo;
  const choose = document.getElementById('choose-logo');
  const row = document.getElementById('logo-row');
  const img = /** @type {HTMLImageElement | null} */ (document.getElementById('logo-image'));
  if (choose) choose.hidden = Boolean(logo);
  if (row) row.hidden = !logo;
  if (img) {
    if (logo) img.src = logo.src;
    else img.removeAttribute('src');
  }
}

/** The logo control follows the model; once at start. */
export function bindLogoView() {
  state.subscribe((change) => {
    if (change.kind === 'logo' || change.kind === 'replace' || change.kind === 'preset') showLogo();
  });
  showLogo();
}
