// "Originalfotos exportieren …": every photo's bytes exactly as kept, under its original name,
// with SHA256SUMS; into a folder the host asks for, or in the plain browser as one ZIP download.
import { fingerprint, originalName, zipOriginals } from '../formats/index.js';
import { state } from '../model/index.js';
import { run, progress, notify } from '../shell/index.js';
import { hostBridge, exportToFolder, offerDownload, downloadName } from '../host/index.js';

export const EXPORTING = 'Originalfotos exportieren …';
export const EXPORT_CANCELLED = 'Export abgebrochen.';

/** @param {number} count */
function photosText(count) {
  return count === 1 ? '1 Originalfoto' : `${count} Originalfotos`;
}

/**
 * The task behind the button; its failures end in `run`'s notification.
 * @returns {Promise<boolean>} whether the photos were exported (a started download counts)
 */
export async function exportOriginals() {
  const photos = state.photos.map((item, i) => ({ name: originalName(item, i), blob: item.blob, fingerprint: '' }));
  if (photos.length === 0) return false;
  // The fingerprints first, then the writing: one bar over both.
  const onProgress = (/** @type {number} */ i, /** @type {number} */ n) => progress(EXPORTING, n + i, 2 * n);
  // Taken before the folder dialog opens: the sums the host checks its writing against.
  for (const [i, photo] of photos.entries()) {
    progress(EXPORTING, i, 2 * photos.length);
    photo.fingerprint = await fingerprint(photo.blob);
  }
  const host = hostBridge();
  if (host) {
    const done = await exportToFolder(host, photos, onProgress);
    if (!done) {
      notify(EXPORT_CANCELLED);
      return false;
    }
    notify(`${photosText(done.photos)} exportiert, Prüfsummen in „${done.sums}“.`);
    return true;
  }
  const zip = await zipOriginals(photos, onProgress);
  const field = /** @type {HTMLInputElement | null} */ (document.getElementById('project'));
  await offerDownload(zip, downloadName('zip', field?.value ?? '', 'MerkaloBilder-Originalfotos'));
  notify(`Download gestartet: ${photosText(photos.length)} mit Prüfsummen als ZIP-Datei.`);
  return true;
}

export function bindExport() {
  document.getElementById('export-originals')?.addEventListener('click', () => run(EXPORTING, exportOriginals));
}
