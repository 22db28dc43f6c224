// Helpers for the project data tests: the app module at hand and the window's state read out.
import { openApp } from './lib/browser.mjs';

export const KEY = 'SplwbzgHcutrf:i5:pnzo';

/** Opens the app and waits until its start, with the restore, has finished. */
export async function openData(options) {
  const app = await openApp(options);
  await ready(app.page);
  return app;
}

/** After a load or reload: the module at hand and no task running. */
export async function ready(page) {
  await page.waitForFunction(() => document.readyState === 'complete');
  await page.evaluate(async () => { /** @type {any} */ (window).app = await import('/app.js'); });
  await idle(page);
}

export async function idle(page) {
  await page.waitForFunction(() => !(/** @type {any} */ (window).app.running) && !document.getElementById('busy')?.hasAttribute('open'));
}

/** The fields, the logo control, the notification and what the store holds. */
export async function view(page) {
  return page.evaluate(async (key) => {
    const w = /** @type {any} */ (window);
    const $ = (id) => /** @type {any} */ (document.getElementById(id));
    const bar = $('notification');
    const logo = w.app.state.logo;
    let logoSize = null;
    if (logo) {
      const b = await createImageBitmap(logo.blob);
      logoSize = [b.width, b.height];
      b.close();
    }
    return {
      fields: w.app.header(),
      dateDe: $('date-de').textContent,
      dirty: w.app.state.dirty,
      chooseShown: !$('choose-logo').hidden,
      rowShown: !$('logo-row').hidden,
      imgSrc: $('logo-image').getAttribute('src'),
      logo: logo ? { type: logo.blob.type, size: logoSize, srcMatches: logo.src === $('logo-image').getAttribute('src') } : null,
      notice: bar.hidden ? null : $('notification-text').textContent,
      stored: localStorage.getItem(key),
    };
  }, KEY);
}

export const payload = (name, buffer, mimeType = 'application/octet-stream') => ({ name, mimeType, buffer: Buffer.from(buffer) });

/** Chooses a logo file through the real file chooser, from the button `selector`. */
export async function chooseLogo(page, file, selector = '#choose-logo') {
  const chooser = page.waitForEvent('filechooser');
  await page.click(selector);
  await (await chooser).setFiles(file);
  // The change event starts the task at once, so waiting for it to end is enough.
  await idle(page);
}
