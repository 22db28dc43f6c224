// A project that opened goes to the desktop's recent files: the host knows the file (chosen in
// its chooser, or announced by it) and notes it once the page says it opened. A refusal changes
// nothing: recent files are a convenience, and the project is open either way.
import { hostBridge, COMMANDS } from './port.js';

/**
 * @param {string} command
 * @param {object} args
 */
async function note(command, args) {
  const host = hostBridge();
  if (!host) return;
  try {
    await host.invoke(command, args);
  } catch {
    // See above.
  }
}

/** The project file chosen in the host's chooser has opened. */
export function noteChosenOpened() {
  return note(COMMANDS.projectOpened, { from: 'chooser' });
}

/**
 * The announced file at `index` of `batch` has opened as a project.
 * @param {number} batch
 * @param {number} index
 */
export function noteAnnouncedOpened(batch, index) {
  return note(COMMANDS.projectOpened, { from: 'announced', batch, index });
}
