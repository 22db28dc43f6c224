// Opening a project: every photo, plan and the logo are prepared and checked before the new
// project is swapped in. The open project stays whole until the file has passed its checks; then
// one that is unchanged since it was saved or opened is closed, so that its photos' memory can
// come back before the new photos are read: the two projects never need the engine's memory at
// once.
import { copyMark, Notice, state, today } from '../model/index.js';
import { parseLogo, photoItem, checkedCopy, readPlan, MEMORY_FULL, withRoom } from '../media/index.js';
import { perform, jobsAtOnce, endPictureWorkers, inOrder, openProjectFile, GONE } from '../formats/index.js';
import { NOT_READABLE } from './add-photos.js';
import { replaceProject, closeProject } from './replace-project.js';
import { progress, FAILED } from '../shell/index.js';

export const OPENING = 'Projekt öffnen …';

// Added to a failure after the open project was closed, so that the empty workspace is explained.
export const CLOSED_SAVED = 'Das bisherige Projekt wurde geschlossen; es ist unverändert gespeichert.';
export const CLOSED_EXAMPLE = 'Das Beispielprojekt wurde geschlossen.';

/** @typedef {import('../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../model/photo-item.js').ProjectData} ProjectData */
/** @typedef {import('../model/photo-item.js').Plan} Plan */

/**
 * A photo's failure as the user is told it: where the engine's memory for image data is full,
 * or bytes read can no longer be read back, the photo is named.
 * @param {unknown} error
 * @param {number} i
 */
function preparing(error, i) {
  if (error instanceof Notice) return error.message === MEMORY_FULL ? new Notice(`Foto ${i + 1}: ${MEMORY_FULL}`) : error;
  return new Notice(`Foto ${i + 1}: ${NOT_READABLE}`);
}

/**
 * The plans of the file, read as they were taken in; a plan that cannot be read refuses the file.
 * @param {import('../formats/project-file/reader.js').ProjectSource} source
 * @returns {Promise<Plan[]>}
 */
async function readPlans(source) {
  const entries = source.data.plans ?? [];
  /** @type {Plan[]} */
  const plans = [];
  for (const [i, entry] of entries.entries()) {
    try {
      plans.push(await readPlan(await source.plan(i), entry.name, entry.page));
    } catch (error) {
      // A plan that fails because the file was cut short while it was read is the file's fault.
      if (!(await source.intact())) throw new Notice(GONE);
      throw error instanceof Notice ? error : new Notice(`Plan ${i + 1}: ${NOT_READABLE}`);
    }
  }
  return plans;
}

/**
 * Reads and checks a whole project file and builds the new project without touching the open
 * one. Fails with a `Notice`.
 * @param {Blob} file
 * @param {(text: string, step?: number, total?: number) => void} [report]
 * @param {() => void} [checked] called once the file has passed its checks (head, description,
 *   sizes, end marker, logo, plans), before any photo's bytes are read
 * @returns {Promise<{ data: ProjectData, photos: PhotoItem[], logo: any }>}
 */
export async function readProject(file, report = progress, checked = () => {}) {
  const source = await openProjectFile(file);
  const { data } = source;
  const logo = (await parseLogo(source.logo, { embedded: true })) ?? null;
  const plans = await readPlans(source);
  checked();
  const n = data.photos.length;
  /** @type {PhotoItem[]} */
  const photos = [];
  // Several photos are prepared at once in the picture pool; they are taken, and the first
  // failure reported, in the file's order. The progress follows the reading of the file.
  try {
    await inOrder(n, await jobsAtOnce(n), {
      start: async (i) => {
        report(OPENING, i, n);
        const entry = data.photos[i];
        const marks = entry.marks.map((/** @type {any} */ m) => copyMark(m));
        // A version 2 file has no turns: its photos are as stored.
        const description = { caption: entry.caption, date: entry.date, marks, turn: entry.turn ?? 0, name: entry.name ?? '' };
        // The file names a position's plan by its index; the project by the plan itself.
        const stored = entry.position ?? null;
        const position = stored && { plan: plans[stored.plan], x: stored.x, y: stored.y, angle: stored.angle };
        /** @type {{ kept: Blob, width: number, height: number }} */
        let checked;
        try {
          checked = await withRoom(async () => checkedCopy(await source.photo(i), { embedded: true }));
        } catch (error) {
          throw preparing(error, i);
        }
        const { kept, width, height } = checked;
        return async () => {
          try {
            const made = await withRoom(() => perform({ kind: 'thumbnail', kept, declared: { width, height }, turn: description.turn, dated: false }));
            return { ...(await photoItem(kept, made, description)), position };
          } catch (error) {
            throw preparing(error, i);
          }
        };
      },
      take: async (_i, { value: item, error }) => {
        // A photo that fails because the file was cut short while it was read is the file's fault.
        if (!item) throw (await source.intact()) ? error : new Notice(GONE);
        photos.push(item);
      },
    });
  } finally {
    await endPictureWorkers();
  }
  if (!(await source.intact())) throw new Notice(GONE);
  return {
    data: {
      project: data.project,
      location: data.location,
      date: data.date,
      author: data.author,
      perPage: data.perPage,
      quality: data.quality,
      cover: data.cover ?? false,
      index: data.index ?? false,
      plans,
    },
    photos,
    logo,
  };
}

/**
 * Closes the open project where its photos hold memory and nothing is lost by closing it: it is
 * unchanged since it was saved or opened, or it is the example (a project without photos is at
 * most data and a logo, kept in the local memory, and stays). The workspace is then an empty
 * project, as after "Neu". Yields the note for a later failure, or null when it stays open.
 * @returns {string | null}
 */
function closeUnchanged() {
  if (state.dirty || state.photos.length === 0) return null;
  const note = state.demo ? CLOSED_EXAMPLE : CLOSED_SAVED;
  closeProject(today());
  return note;
}

/**
 * "Öffnen"'s task: reads the file completely, then swaps the new project in. A project with
 * unsaved changes stays whole until then, whatever happens; an unchanged one is closed once the
 * file has passed its checks, and a failure after that says so.
 * @param {Blob} file
 */
export async function loadProject(file) {
  /** @type {string | null} */
  let closed = null;
  let read;
  try {
    read = await readProject(file, progress, () => {
      closed = closeUnchanged();
    });
  } catch (error) {
    if (closed === null) throw error;
    throw new Notice(`${error instanceof Notice ? error.message : FAILED} ${closed}`);
  }
  replaceProject(read.data, read.photos, read.logo);
}
