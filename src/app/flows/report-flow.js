// "PDF erstellen": the report written through a save target.
import { createPDF } from '../../pdf/index.js';
import { readHeader } from '../project-file/index.js';
import { state } from '../project/index.js';
import { run, progress } from '../shell/run.js';
import { notify } from '../shell/notify.js';
import { writeTo } from '../save/index.js';

export const CREATING = 'PDF erstellen …';
export const FINISHING = 'PDF speichern …';

/** The task behind the button; its failures end in `run`'s notification. */
export async function createReport() {
  // Read and check the input before the save dialog opens.
  const fields = readHeader();
  const { perPage, quality } = state.options;
  const photos = state.photos.map((item) => ({
    blob: item.blob,
    marks: [...item.marks],
    caption: item.caption,
    date: item.date,
    turn: item.turn ?? 0,
  }));
  const input = { ...fields, logo: state.logo?.blob ?? null, perPage, quality, photos };
  const status = await writeTo('pdf', (write) =>
    createPDF(input, write, (i, n) => progress(i < n ? CREATING : FINISHING, i, n)),
  );
  notify(status);
}

export function bindReport() {
  document.getElementById('pdf')?.addEventListener('click', () => run(CREATING, createReport));
}
