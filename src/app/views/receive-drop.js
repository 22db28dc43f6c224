// The interface's side of the host's drop relay: a native drop arrives as a number and the
// files' names; each file's bytes are fetched from the host by its position, one at a time.
import { run, running, notify } from '../shell/index.js';
import { addPhotos, ADDING, isProjectName, takeFiles } from '../flows/index.js';
import { announcedFile, hostBridge, EVENTS } from '../host/index.js';
import { clearDrop } from './drop.js';

export const DROP_EVENT = EVENTS.drop;
export const DROP_AGAIN = 'Bitte legen Sie die Bilder nach Abschluss des Vorgangs erneut ab.';
export const NO_RELAY = 'Dateiablage nicht verfügbar. Bitte verwenden Sie „Fotos hinzufügen“.';


/**
 * The handler of the host's "foto-drop" event: payload [batch, names].
 * @param {{ payload?: unknown }} event
 */
export function receiveDrop(event) {
  // The page saw the drag come in but never gets the drop itself: end its highlight here.
  clearDrop();
  const payload = event?.payload;
  if (!Array.isArray(payload) || payload.length !== 2) return;
  const [batch, names] = payload;
  if (!Number.isInteger(batch) || !Array.isArray(names) || names.length === 0) return;
  if (running || document.querySelector('dialog[open]')) {
    notify(DROP_AGAIN, { persistent: true });
    return;
  }
  // A project file among them is opened, as handed files are.
  if (names.some((name) => isProjectName(String(name)))) {
    takeFiles(batch, names.map(String));
    return;
  }
  const files = names.map((name, index) => announcedFile(batch, index, String(name)));
  run(ADDING, () => addPhotos(files, (file) => file.photo()));
}

/**
 * Subscribes to the host's drop event when the host is there. If the host refuses, the window
 * works on without the relay and says how to add photos instead.
 */
export function subscribeDrops() {
  const bridge = hostBridge();
  if (!bridge) return;
  Promise.resolve()
    .then(() => bridge.listen(DROP_EVENT, receiveDrop))
    .catch(() => notify(NO_RELAY, { persistent: true }));
}
