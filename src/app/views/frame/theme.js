// Light and dark theme; the user's choice is kept in the local store.
import { getStored, setStored } from '../../shell/index.js';
import { setIcon } from './icons.js';

export const THEME_KEY = 'MerkaloBilder:design';

/** @type {'light' | 'dark'} */
export let theme = 'light';

/**
 * Sets the colour tokens and the platform controls' scheme, and the theme button's icon,
 * tooltip and name, which offer the other theme.
 * @param {'light' | 'dark'} next
 */
export function applyTheme(next) {
  theme = next === 'dark' ? 'dark' : 'light';
  document.documentElement.dataset.theme = theme;
  const button = document.getElementById('theme');
  if (!button) return;
  const label = theme === 'dark' ? 'Helles Design' : 'Dunkles Design';
  setIcon(button, theme === 'dark' ? 'sun' : 'moon');
  button.title = label;
  button.setAttribute('aria-label', label);
}

/** The stored choice wins; without one the system setting at this moment decides. */
export function initTheme() {
  const stored = getStored(THEME_KEY);
  const dark = stored ? stored === 'dark' : window.matchMedia('(prefers-color-scheme: dark)').matches;
  applyTheme(dark ? 'dark' : 'light');
}

export function bindTheme() {
  document.getElementById('theme')?.addEventListener('click', () => {
    applyTheme(theme === 'dark' ? 'light' : 'dark');
    // A refused write leaves the choice for this window only.
    setStored(THEME_KEY, theme);
  });
}
