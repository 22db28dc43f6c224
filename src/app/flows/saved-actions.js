// What "Datei gespeichert." offers next in the host: the saved PDF opened in the desktop's default
// application, any saved file shown in its folder. A download offers nothing: the browser has it.
import { Notice } from '../model/index.js';
import { FAILED, notify } from '../shell/index.js';
import { SAVED, openSaved, showSaved } from '../host/index.js';

export const OPEN_SAVED = 'Öffnen';
export const SHOW_SAVED = 'Ordner anzeigen';

/** @param {() => Promise<void>} ask */
function reported(ask) {
  return () => {
    ask().catch((/** @type {unknown} */ error) =>
      notify(error instanceof Notice ? error.message : FAILED, { persistent: true }),
    );
  };
}

/**
 * The notification's actions after a save that ended with `status`.
 * @param {'pdf' | 'docx' | 'merkalobilder'} kind
 * @param {string} status
 * @returns {{ label: string, run: () => void }[]}
 */
export function savedActions(kind, status) {
  if (status !== SAVED) return [];
  const show = { label: SHOW_SAVED, run: reported(showSaved) };
  return kind === 'pdf' ? [{ label: OPEN_SAVED, run: reported(openSaved) }, show] : [show];
}
