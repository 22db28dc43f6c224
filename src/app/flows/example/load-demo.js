// The example project: fixed data and nine drawings among the interface's resources.
import { Notice, fileName } from '../../model/index.js';
import { progress } from '../../shell/index.js';
import { UNREADABLE, makePhoto, scaledPng, parseLogo } from '../../media/index.js';
import { replaceProject } from '../replace-project.js';

export const LOADING_DEMO = 'Beispiel laden …';

/** Longer edge of an example image in pixels; the drawings are smaller and keep their size. */
export const EXAMPLE_EDGE = 1600;

/**
 * The resource image at `path` as PNG data of at most 1600 px on the longer edge. The page may
 * not fetch its own files, so the image is decoded through an image element.
 * @param {string} path
 * @returns {Promise<Blob>}
 */
export async function exampleBlob(path) {
  const img = new Image();
  img.decoding = 'async';
  img.src = path;
  try {
    try {
      await img.decode();
    } catch {
      throw new Notice(UNREADABLE);
    }
    if (!img.naturalWidth || !img.naturalHeight) throw new Notice(UNREADABLE);
    return await scaledPng(img, EXAMPLE_EDGE);
  } finally {
    img.removeAttribute('src');
  }
}

/**
 * Loads the example and makes it the open project. Every photo and the logo are made before
 * the current project is touched, so a failure on the way leaves it as it was.
 */
export async function loadDemo() {
  const { DEMO } = await import('../../../demo/demo.js');
  const entries = DEMO.photos;
  const batch = [];
  for (let i = 0; i < entries.length; i++) {
    progress(LOADING_DEMO, i, entries.length);
    const entry = entries[i];
    const image = await exampleBlob(entry.image);
    batch.push(await makePhoto(image, { caption: entry.caption, date: entry.date, marks: [], name: fileName(entry.image) }));
  }
  progress(LOADING_DEMO, entries.length, entries.length);
  // Not embedded: reduced to a PNG of at most 640 px, which this small logo already is.
  const logo = await parseLogo(await exampleBlob(DEMO.logo));
  replaceProject(
    {
      project: DEMO.project,
      location: DEMO.location,
      date: DEMO.date,
      author: DEMO.author,
      perPage: 4,
      quality: 'standard',
    },
    batch,
    logo,
    { isExample: true },
  );
}
