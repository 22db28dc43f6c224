// The window's current project file as the page knows it: by name only, the host keeps its path.
// Set once a project file is opened or saved; "Neu", the example and a restored copy have none.
// In a plain browser there is none: every save there is a download.
import { hostBridge, COMMANDS } from './port.js';

/** @type {string | null} the file's name with its extension, e.g. "Bergstraße 12.merkalobilder" */
let name = null;
/** @type {Set<(name: string | null) => void>} */
const listeners = new Set();

/** The current file's name, or null when the project has no file. */
export function currentFileName() {
  return name;
}

/**
 * Calls `listener` with the new name whenever it changes; returns the function that stops it.
 * @param {(name: string | null) => void} listener
 */
export function onCurrentFileChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** @param {string | null} next */
export function setCurrentFileName(next) {
  if (next === name) return;
  name = next;
  for (const listener of listeners) listener(name);
}

/** Takes the name of the host's current file, after the host has opened or saved one. */
export async function learnCurrentFile() {
  const host = hostBridge();
  if (!host) return;
  let next = null;
  try {
    const answer = await host.invoke(COMMANDS.currentFileName, {});
    if (typeof answer === 'string') next = answer;
  } catch {
    // Without an answer the page claims no file: "Speichern" then asks where to save.
  }
  setCurrentFileName(next);
}

/** The project now open has no file ("Neu", the example, a restored copy). */
export function forgetCurrentFile() {
  setCurrentFileName(null);
  const host = hostBridge();
  // Sent at once, so that it reaches the host before anything the page sends later.
  host?.invoke(COMMANDS.currentFileForget, {}).catch(() => {});
}
