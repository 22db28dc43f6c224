// The question before "Neu", "Beispiel laden" or "Öffnen" replaces unsaved work.
import { state } from '../model/index.js';
import { confirmOrSaveFirst } from './save-first.js';

/**
 * True at once when nothing is unsaved, else asks whether to replace the project; saving it
 * first counts as yes once it is saved.
 */
export async function askToReplace() {
  if (!state.dirty) return true;
  return confirmOrSaveFirst(
    'Projekt ersetzen?',
    'Ihre aktuellen Fotos und Eingaben werden ersetzt. Nicht gespeicherte Änderungen gehen verloren.',
    'Ersetzen',
  );
}
