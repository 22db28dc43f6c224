// The seed files, made at run time by the tools that make such files in the world: ImageMagick
// and cwebp for the pictures, exiftool for their EXIF, and the program's own project writer.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { makeImage, exiftool, tempDir, readBytes, CONVERT } from '../fixtures/images.mjs';
import { prepareManifest, writeProject } from '../../src/app/formats/project-file/writer.js';
import { dataURL } from '../../src/app/media/data-url.js';
import { structure } from './structure.mjs';

const cwebp = (args) => execFileSync('cwebp', ['-quiet', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });

const EXIF_TAGS = ['-IFD0:ModifyDate=2001:01:01 00:00:00', '-ExifIFD:CreateDate=2002:02:02 00:00:00',
  '-GPSLatitude=52.52', '-GPSLatitudeRef=N'];

/** The picture seeds: JPEG (baseline with thumbnail and XMP, progressive), PNG, WebP (lossy, lossless). */
export function imageSeeds() {
  const tmp = tempDir('merkalo-fuzz-');
  try {
    const dir = tmp.dir;
    const thumb = makeImage(dir, { name: 'thumb.jpg', format: 'jpeg', w: 8, h: 8 }).file;
    const files = {
      'jpeg-exif': makeImage(dir, { name: 'a.jpg', format: 'jpeg', w: 24, h: 16, orientation: 6, date: '2024:02:29 10:00:00',
        tags: [...EXIF_TAGS, '-XMP:Title=Eingang', `-ThumbnailImage<=${thumb}`] }).file,
      'png-exif': makeImage(dir, { name: 'b.png', format: 'png', w: 16, h: 24, orientation: 8, date: '2023:12:31 23:59:59',
        alpha: true, tags: EXIF_TAGS }).file,
    };
    const progressive = path.join(dir, 'c.jpg');
    execFileSync(CONVERT, [files['jpeg-exif'], '-interlace', 'Plane', progressive]);
    exiftool(['-q', '-overwrite_original', '-ExifByteOrder=II', '-Orientation#=3', '-DateTimeOriginal=2020:01:02 03:04:05', progressive]);
    files['jpeg-progressive'] = progressive;

    const plain = makeImage(dir, { name: 'plain.png', format: 'png', w: 20, h: 12 }).file;
    for (const [name, args] of [['webp-lossy', ['-q', '80']], ['webp-lossless', ['-lossless']], ['webp-plain', ['-lossless']]]) {
      const file = path.join(dir, `${name}.webp`);
      cwebp([...args, plain, '-o', file]);
      if (name !== 'webp-plain') {
        exiftool(['-q', '-overwrite_original', ...(name === 'webp-lossless' ? ['-ExifByteOrder=II'] : []),
          '-Orientation#=5', '-DateTimeOriginal=2019:07:08 09:10:11', ...EXIF_TAGS, file]);
      }
      files[name] = file;
    }
    return Object.entries(files).map(([name, file]) => seed(name, readBytes(file)));
  } finally {
    tmp.remove();
  }
}

const TYPES = { jpeg: 'image/jpeg', png: 'image/png', webp: 'image/webp' };
const blobOf = (s) => new Blob([s.bytes], { type: TYPES[s.structure.kind] });

/** A project of the given pictures, as the interface holds it. */
function project(images, withLogo) {
  const pick = (kind) => images.find((s) => s.structure.kind === kind);
  const mark = { type: 'ellipse', color: 'yellow', x1: 0.1, y1: 0.2, x2: 0.9, y2: 1 };
  return {
    header: { project: 'Wohnhaus Bergstraße', location: 'Köln', date: '2026-12-14', author: 'Jörg Müller' },
    logo: withLogo ? { blob: blobOf(pick('png')) } : null,
    options: { perPage: 4, quality: 'standard' },
    photos: withLogo
      ? [
        { blob: blobOf(pick('jpeg')), caption: 'Eingang\tNord\r\nRiss', date: '2024-02-29', marks: [mark, { ...mark, type: 'arrow', color: 'red' }], turn: 0 },
        { blob: blobOf(pick('webp')), caption: '', date: '', marks: [], turn: 0 },
        { blob: blobOf(pick('png')), caption: 'Dach', date: '2023-12-31', marks: [{ ...mark, type: 'rect' }], turn: 0 },
      ]
      : [],
  };
}

/** A version 2 file, written by the program's writer. */
async function version2(images, withLogo) {
  const chunks = [];
  await writeProject(prepareManifest(project(images, withLogo)), (bytes) => { chunks.push(bytes.slice()); });
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}

/** A version 1 file: the same description with the pictures as data URLs. */
async function version1(images) {
  const p = project(images, true);
  const data = {
    format: 'MerkaloBilder', version: 1, ...p.header, logo: await dataURL(p.logo.blob),
    perPage: p.options.perPage, quality: p.options.quality,
    photos: await Promise.all(p.photos.map(async (ph) => ({ src: await dataURL(ph.blob), caption: ph.caption, date: ph.date, marks: ph.marks }))),
  };
  return new TextEncoder().encode(JSON.stringify(data));
}

/**
 * The project file versions the reader knows, each with the seeds it is fuzzed from.
 * A new version is one more line here.
 */
export const PROJECT_VERSIONS = [
  { version: 1, seeds: async (images) => [seed('project-1', await version1(images))] },
  { version: 2, seeds: async (images) => [seed('project-2', await version2(images, true)), seed('project-2-empty', await version2(images, false))] },
];

export async function projectSeeds(images) {
  return (await Promise.all(PROJECT_VERSIONS.map((v) => v.seeds(images)))).flat();
}

/** @param {string} name @param {Uint8Array} bytes */
export function seed(name, bytes) {
  return { name, bytes, structure: structure(bytes) };
}
