// The file the host saved last, which the page knows only as "the one just saved": the host opens
// it in the desktop's default application or shows it in the file manager.
import { Notice, hostNotice } from '../model/index.js';
import { hostBridge, COMMANDS } from './port.js';

export const NOT_OPENED = 'Die Datei ließ sich nicht öffnen.';
export const NOT_SHOWN = 'Der Ordner ließ sich nicht anzeigen.';

/**
 * @param {string} command
 * @param {string} fallback the message when the host refuses without a text of its own
 */
async function ask(command, fallback) {
  const host = hostBridge();
  if (!host) throw new Notice(fallback);
  try {
    await host.invoke(command, {});
  } catch (error) {
    throw hostNotice(error, fallback);
  }
}

/** The saved PDF in the desktop's default application; a refusal becomes a `Notice`. */
export function openSaved() {
  return ask(COMMANDS.savedOpen, NOT_OPENED);
}

/** The saved file in its folder in the file manager; a refusal becomes a `Notice`. */
export function showSaved() {
  return ask(COMMANDS.savedShow, NOT_SHOWN);
}
