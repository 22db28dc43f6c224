// Shared pieces of the file command tests: a window with real photos taken in through the photo
// picker, an optional stand-in host that records what it receives, and views of the outcome.
import { openApp } from './lib/browser.mjs';
import { makeImage, tempDir } from '../fixtures/images.mjs';

/** Three photos in the three formats, one turned, two with a capture date. */
export function makeSet() {
  const tmp = tempDir('merkalo-flows-');
  const photos = [
    makeImage(tmp.dir, { name: 'seite.jpg', format: 'jpeg', w: 300, h: 400, orientation: 6, date: '2024:02:29 10:11:12' }),
    makeImage(tmp.dir, { name: 'plan.png', format: 'png', w: 320, h: 200 }),
    makeImage(tmp.dir, { name: 'detail.webp', format: 'webp', w: 200, h: 160, date: '2023:07:01 08:00:00' }),
  ];
  const logo = makeImage(tmp.dir, { name: 'logo.png', format: 'png', w: 320, h: 80 });
  return { ...tmp, photos, logo };
}

/**
 * A stand-in for the host's bridge. `window.hostScript[command]` says how a command answers:
 * a value, { reject: 'text' } (a German error text) or { error: 'message' } (an Error). Every
 * call lands in `window.hostCalls`; the bytes of `save_chunk` in `window.hostBytes`.
 */
function fakeHost() {
  const w = /** @type {any} */ (window);
  w.hostCalls = [];
  w.hostBytes = [];
  w.hostScript = {};
  const defaults = { save_begin: true, save_chunk: null, save_finish: null, save_abort: null };
  w.merkaloHost = Object.freeze({
    async invoke(command, args) {
      // This host keeps no recovery copy (as a second instance), and the log is the saves'.
      if (command === 'recovery_status') return { kept: false, found: false };
      // The window's title is the frame's, not part of a save.
      if (command === 'window_title') return null;
      const bytes = args instanceof Uint8Array;
      w.hostCalls.push(bytes ? { command, size: args.length } : { command, args });
      if (bytes) w.hostBytes.push(args.slice());
      const answer = command in w.hostScript ? w.hostScript[command] : defaults[command];
      if (answer && typeof answer === 'object' && 'reject' in answer) throw answer.reject;
      if (answer && typeof answer === 'object' && 'error' in answer) throw new Error(answer.error);
      return answer;
    },
    async listen() {},
    async onCloseRequested() {},
    async destroy() {},
  });
}

/** Opens the window, with the stand-in host when `host` is true. */
export async function openFlows({ host = false } = {}) {
  const app = await openApp();
  if (host) {
    // openApp has already loaded the page: load it again with the bridge in place.
    await app.page.addInitScript(fakeHost);
    await app.page.reload();
  }
  await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    w.app = await import('/app.js');
    // Every text and count the busy dialog shows, in order.
    w.shown = [];
    const text = document.getElementById('busy-text');
    const bar = /** @type {HTMLProgressElement} */ (document.getElementById('busy-bar'));
    const note = () => w.shown.push([text.textContent, bar.hasAttribute('value') ? `${bar.value}/${bar.max}` : '']);
    new MutationObserver(note).observe(text, { childList: true, characterData: true, subtree: true });
    new MutationObserver(note).observe(bar, { attributes: true });
  });
  return app;
}

/** Waits until no task runs and no busy dialog is open. */
export async function idle(page) {
  await page.waitForFunction(() => !(/** @type {any} */ (window).app.running) && !document.getElementById('busy')?.open);
}

/** Takes the set's photos in through the photo picker and gives them captions. */
export async function addPhotos(page, set, captions) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#add');
  await (await chooser).setFiles(set.photos.map((p) => p.file));
  await idle(page);
  await page.evaluate((captions) => {
    const { state } = /** @type {any} */ (window).app;
    state.photos.forEach((p, i) => (p.caption = captions[i] ?? ''));
  }, captions);
}

/** Fills the four project data fields as a user would (the date as the picker's value). */
export async function fillHeader(page, header) {
  for (const [id, value] of Object.entries(header)) await page.fill(`#${id}`, value);
}

/** The notification bar now: its text, or null when hidden. */
export async function notice(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('notification');
    return bar && !bar.hidden ? document.getElementById('notification-text')?.textContent ?? '' : null;
  });
}

/** Clicks a command button and waits until its task has ended. */
export async function command(page, id) {
  await page.evaluate(() => ((/** @type {any} */ (window)).shown = []));
  await page.click(`#${id}`);
  await idle(page);
}

/** The stand-in host's calls (commands only, but for `chosen_files`) and the bytes it received, joined. */
export async function hostLog(page) {
  const log = await page.evaluate(() => {
    const w = /** @type {any} */ (window);
    // The pickers and a finished save ask for the host's newest choice, and a finished save for the
    // name of the project's file: not part of a save.
    const aside = ['chosen_files', 'current_file_name'];
    const calls = w.hostCalls.map((/** @type {any} */ c) => c.command).filter((/** @type {string} */ c) => !aside.includes(c));
    const size = w.hostBytes.reduce((n, b) => n + b.length, 0);
    const all = new Uint8Array(size);
    let at = 0;
    for (const b of w.hostBytes) (all.set(b, at), (at += b.length));
    w.hostCalls = [];
    w.hostBytes = [];
    return { calls, bytes: Array.from(all) };
  });
  return { calls: log.calls, bytes: Buffer.from(log.bytes) };
}
