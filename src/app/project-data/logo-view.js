// The logo control: "Firmenlogo hinzufügen" without a logo, the logo row with one.
import { state } from '../project/state.js';

/**
 * The company logo: image data and the same image as a data URL.
 * @typedef {object} LogoImage
 * @property {Blob} blob PNG of at most 640 px for a chosen logo, else the data as stored; at most 2 MiB
 * @property {string} src "data:" + media type + ";base64," + the Base64 text of the bytes
 */

/**
 * Makes `image` the project's logo and shows it.
 * @param {LogoImage | null} image
 */
export function setLogo(image) {
  state.logo = image ?? null;
  const choose = document.getElementById('choose-logo');
  const row = document.getElementById('logo-row');
  const img = /** @type {HTMLImageElement | null} */ (document.getElementById('logo-image'));
  if (choose) choose.hidden = Boolean(state.logo);
  if (row) row.hidden = !state.logo;
  if (img) {
    if (state.logo) img.src = state.logo.src;
    else img.removeAttribute('src');
  }
}
