// What an undone or redone step is called in the announcement. Pure.

/** @typedef {import('../../model/model.js').ProjectStep} ProjectStep */

export const UNDONE = 'Rückgängig';
export const REDONE = 'Wiederholt';
export const NOTHING_TO_UNDO = 'Nichts rückgängig zu machen.';
export const NOTHING_TO_REDO = 'Nichts zu wiederholen.';

/** The labels of the project data fields. */
const FIELD_LABELS = { project: 'Projekt / Objekt', location: 'Ort', date: 'Datum', author: 'Bearbeiter' };

/** "1 Foto", "3 Fotos". @param {number} count */
const photos = (count) => `${count} ${count === 1 ? 'Foto' : 'Fotos'}`;

/** The step of one caption for several photos, and the dialog that sets it. @param {number} count */
export const captionsFor = (count) => `Bildunterschrift für ${photos(count)}`;

/** @param {ProjectStep} step */
export function stepName(step) {
  switch (step.kind) {
    case 'add':
      return step.entries.length === 1 ? 'Foto hinzugefügt' : `${step.entries.length} Fotos hinzugefügt`;
    case 'move':
      return 'Foto verschoben';
    case 'sort':
      return 'Nach Aufnahmezeit sortiert';
    case 'remove':
      return 'Foto entfernt';
    case 'restore':
      return 'Foto wiederhergestellt';
    case 'removeSeveral':
      return `${photos(step.entries.length)} entfernt`;
    case 'restoreSeveral':
      return `${photos(step.entries.length)} wiederhergestellt`;
    case 'caption':
      return 'Bildunterschrift geändert';
    case 'captions':
      return captionsFor(step.entries.length);
    case 'marks':
      return 'Markierungen übernommen';
    case 'turn':
      return 'Foto gedreht';
    case 'field':
      return `${FIELD_LABELS[step.key]} geändert`;
    case 'options':
      if (step.before.quality === step.after.quality) return 'Fotos pro Seite geändert';
      if (step.before.perPage === step.after.perPage) return 'Qualität geändert';
      return 'PDF-Ausgabe geändert';
    case 'logo':
      return 'Firmenlogo geändert';
    case 'plans':
      return 'Pläne geändert';
  }
  return '';
}

/**
 * "Rückgängig: Foto verschoben." or "Wiederholt: Foto verschoben."
 * @param {ProjectStep} step
 * @param {boolean} back
 */
export function announcement(step, back) {
  return `${back ? UNDONE : REDONE}: ${stepName(step)}.`;
}
