// The key that puts a photo in the order it was taken: the capture date and time its bytes give
// (the date the tile shows), or, where the bytes hold no date, one in its original file name.
import { captureTimeOf } from './image-meta/index.js';
import { nameDateKey } from './name-date.js';

/**
 * "YYYY-MM-DD HH:MM:SS" to compare as text; a missing time of day is midnight, missing seconds
 * are 00. "" when neither the bytes nor the name give a date.
 * @param {{ blob: Blob, date: string, name?: string }} item
 * @returns {Promise<string>}
 */
export async function captureKey(item) {
  if (!item.date) return nameDateKey(item.name);
  const time = await captureTimeOf(item.blob, item.date);
  const clock = time.length === 5 ? `${time}:00` : time || '00:00:00';
  return `${item.date} ${clock}`;
}
