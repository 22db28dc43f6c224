// Opening a project: every photo and the logo are prepared and checked before anything of the
// open project changes.
import { copyMark } from '../../pdf/index.js';
import { parseLogo } from '../project-data/index.js';
import { makePhoto } from '../intake/make-photo.js';
import { NOT_READABLE } from '../intake/add-photos.js';
import { Notice } from '../shell/notice.js';
import { replaceProject } from '../project/index.js';
import { progress } from '../shell/run.js';
import { openProjectFile } from './reader.js';

export const OPENING = 'Projekt öffnen …';

/** @typedef {import('../project/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../project/photo-item.js').ProjectData} ProjectData */

/**
 * Reads and checks a whole project file and builds the new project without touching the open
 * one. Fails with a `Notice`.
 * @param {Blob} file
 * @param {(text: string, step?: number, total?: number) => void} [report]
 * @returns {Promise<{ data: ProjectData, photos: PhotoItem[], logo: any }>}
 */
export async function readProject(file, report = progress) {
  const source = await openProjectFile(file);
  const { data } = source;
  const logo = (await parseLogo(source.logo, true)) ?? null;
  const n = data.photos.length;
  /** @type {PhotoItem[]} */
  const photos = [];
  for (let i = 0; i < n; i += 1) {
    report(OPENING, i, n);
    const entry = data.photos[i];
    const blob = await source.photo(i);
    const marks = entry.marks.map((/** @type {any} */ m) => copyMark(m));
    try {
      const description = { caption: entry.caption, date: entry.date, marks, turn: entry.turn ?? 0, name: entry.name ?? '' };
      photos.push(await makePhoto(blob, description));
    } catch (error) {
      // Bytes that were read but can no longer be held or read back (the engine's storage for
      // image data is full) fail without a message of their own: name the photo.
      if (error instanceof Notice) throw error;
      throw new Notice(`Foto ${i + 1}: ${NOT_READABLE}`);
    }
  }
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
    },
    photos,
    logo,
  };
}

/**
 * "Öffnen"'s task: reads the file completely, then swaps the new project in.
 * @param {Blob} file
 */
export async function loadProject(file) {
  const { data, photos, logo } = await readProject(file);
  replaceProject(data, photos, logo, false);
}
