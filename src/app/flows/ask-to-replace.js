// The question before "Neu", "Beispiel laden" or "Öffnen" replaces unsaved work.
import { state } from '../model/index.js';
import { confirmDiscard } from '../shell/index.js';

/** True at once when nothing is unsaved, else asks whether to replace the project. */
export async function askToReplace() {
  if (!state.dirty) return true;
  return confirmDiscard(
    'Projekt ersetzen?',
    'Ihre aktuellen Fotos und Eingaben werden ersetzt. Nicht gespeicherte Änderungen gehen verloren.',
    'Ersetzen',
  );
}
