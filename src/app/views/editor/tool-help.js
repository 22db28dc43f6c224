// The help below the picture says how the chosen tool draws; "Schwärzen" also says where the
// blacking out takes effect.
import { chosenShape } from './render.js';
import { drawingCanvas } from './state.js';

const KEYS_END = 'Esc zum Abbrechen.';

/** Help text by shape; a shape not listed drags from start to end like "Pfeil". */
export const TOOL_HELP = Object.freeze({
  arrow: `Ziehen Sie im Bild. Mit der Tastatur: Pfeiltasten zum Bewegen, Eingabe für Start und Ende, ${KEYS_END}`,
  number: 'Klicken oder ziehen Sie im Bild: Die Nummer steht am Start, eine Linie führt zum Ende. Mit der Tastatur: ' +
    'Pfeiltasten zum Bewegen, ' +
    `Eingabe für Start und Ende, ${KEYS_END}`,
  label: 'Klicken oder ziehen Sie im Bild und schreiben Sie dann den Text. Mit der Tastatur: Pfeiltasten zum Bewegen, ' +
    `Eingabe für Start und Ende, ${KEYS_END}`,
  freehand: 'Zeichnen Sie im Bild. Mit der Tastatur: Pfeiltasten zum Bewegen, Eingabe für jeden Punkt, zweimal am ' +
    `selben Punkt zum Beenden, ${KEYS_END}`,
});

/** Shown under the tool row while "Schwärzen" is chosen. */
export const REDACT_NOTE = 'Geschwärzt wird im Bericht. Die Projektdatei behält das Originalfoto.';

/** Writes the help and the note for the shape chosen now. */
export function showToolHelp() {
  const shape = chosenShape();
  const help = document.getElementById('drawing-help');
  const text = /** @type {Record<string, string>} */ (TOOL_HELP)[shape] ?? TOOL_HELP.arrow;
  if (help && help.textContent !== text) help.textContent = text;
  const note = document.getElementById('redact-note');
  if (!note) return;
  note.hidden = shape !== 'redact';
  // A hidden note named in the description would still be read out.
  drawingCanvas()?.setAttribute('aria-describedby', note.hidden ? 'drawing-help' : 'redact-note drawing-help');
}
