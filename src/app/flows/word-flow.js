// "Word-Datei erstellen": the report as a Word document, written through a save target as the
// PDF is. In the host the save dialog asks; in the plain browser it downloads.
import { MAIL_LIMIT, endPictureWorkers, writeWordReport } from '../formats/index.js';
import { run, progress, notify } from '../shell/index.js';
import { writeTo } from '../host/index.js';
import { reportInput, tooLargeForMail, windowRenderer, withPlanPictures } from './report-flow.js';
import { savedActions } from './saved-actions.js';

export const CREATING_WORD = 'Word-Datei erstellen …';
export const FINISHING_WORD = 'Word-Datei speichern …';

/** The task behind the button; its failures end in `run`'s notification. */
export async function createWordReport() {
  const input = reportInput();
  // "E-Mail (höchstens 10 MB)" is about this file: its size is what was written.
  let length = 0;
  const renderer = await windowRenderer();
  let status;
  try {
    status = await writeTo('docx', async (write) => {
      /** @param {Uint8Array} bytes */
      const counted = (bytes) => {
        length += bytes.length;
        return write(bytes);
      };
      await writeWordReport(await withPlanPictures(input), counted, (i, n) => progress(i < n ? CREATING_WORD : FINISHING_WORD, i, n), renderer);
    });
  } finally {
    await endPictureWorkers();
  }
  const actions = savedActions('docx', status);
  if (input.quality === 'email' && length > MAIL_LIMIT) {
    notify(`${status} ${tooLargeForMail(length, 'Die Word-Datei')}`, { actions, persistent: true });
  } else {
    notify(status, { actions });
  }
}

export function bindWordReport() {
  document.getElementById('docx')?.addEventListener('click', () => run(CREATING_WORD, createWordReport));
}
