// The window's title: the frame's, set by the host, in the program; the document's in a plain
// browser (and in the program too, where nothing shows it).
import { hostBridge, COMMANDS } from './port.js';

/** @type {string | null} the title the host was last asked for */
let sent = null;
/** @type {string | null} the title the page wants now */
let wanted = null;
let sending = false;

/**
 * Shows `title` as the window's title. Calls to the host go one after the other, so that a
 * title set while an earlier one is on its way is never overtaken by it; titles in between are
 * skipped. A refusal changes nothing else: the title is a convenience.
 * @param {string} title
 */
export function showWindowTitle(title) {
  if (title === wanted) return;
  wanted = title;
  document.title = title;
  const host = hostBridge();
  if (host && !sending) void send(host);
}

/** @param {import('./port.js').HostBridge} host */
async function send(host) {
  sending = true;
  try {
    while (wanted !== null && wanted !== sent) {
      const title = wanted;
      sent = title;
      try {
        await host.invoke(COMMANDS.windowTitle, { title });
      } catch {
        // Another window, or a host without the command: its frame keeps its title.
      }
    }
  } finally {
    sending = false;
  }
}
