// The readers under fuzzing, each with the results it documents. `run` answers a short name of
// the outcome, or throws a `Failure` when the reader broke its word.
import { inspect } from '../../src/app/media/image-meta/inspect.js';
import { calendarDate } from '../../src/app/media/image-meta/exif.js';
import { isComplete } from '../../src/app/media/image-meta/complete.js';
import { imageType, MISSING_OR_TOO_BIG, UNKNOWN_WEBP, BAD_SIZE, NOT_AN_IMAGE } from '../../src/app/media/image-type.js';
import { openProjectFile } from '../../src/app/formats/project-file/reader.js';
import {
  INVALID, TOO_MUCH_DATA, MANIFEST_DAMAGED, INCOMPLETE, GONE, JSON_TOO_BIG, NOT_READABLE, IMAGE_TYPES,
} from '../../src/app/formats/project-file/format.js';
import { DAMAGED_DATA } from '../../src/app/media/data-url.js';
import { Notice } from '../../src/app/model/notice.js';

export class Failure extends Error {}

const expect = (condition, what) => {
  if (!condition) throw new Failure(what);
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

/** The outcome of a call that may raise a `Notice` with one of `messages`. */
async function noticeOr(call, messages) {
  try {
    return { value: await call() };
  } catch (error) {
    if (error instanceof Failure) throw error;
    expect(error instanceof Notice, `not a Notice: ${error?.stack ?? error}`);
    expect(messages.includes(error.message), `undocumented message: ${error.message}`);
    return { message: error.message };
  }
}

const short = (message) => message;

/** @param {Uint8Array} bytes */
async function exif(bytes) {
  const a = await inspect(bytes);
  const b = await inspect(new Blob([bytes]));
  expect(same(a, b), 'bytes in memory and in a Blob read alike');
  expect(Number.isInteger(a.orientation) && a.orientation >= 1 && a.orientation <= 8, `orientation ${a.orientation}`);
  expect(a.date === '' || calendarDate(a.date) === a.date, `date ${a.date}`);
  expect(Object.keys(a).every((k) => ['date', 'orientation', 'chunk'].includes(k)), 'only the documented fields');
  if (a.chunk) {
    const { png, start, stop, end } = a.chunk;
    expect(png === (bytes[0] === 0x89), 'chunk of the right format');
    expect(start >= 8 && start < stop && stop <= end && end <= bytes.length, `chunk ${start}..${stop} of ${end}`);
    return 'EXIF chunk found';
  }
  if (a.orientation !== 1 || a.date) return 'EXIF found';
  return 'default result';
}

const TYPE_MESSAGES = [MISSING_OR_TOO_BIG, UNKNOWN_WEBP, BAD_SIZE, NOT_AN_IMAGE];

/** @param {Uint8Array} bytes */
async function type(bytes) {
  const a = await noticeOr(() => imageType(bytes), TYPE_MESSAGES);
  const b = await noticeOr(() => imageType(new Blob([bytes])), TYPE_MESSAGES);
  expect(same(a, b), 'bytes in memory and in a Blob read alike');
  if (a.message) return short(a.message);
  expect(IMAGE_TYPES.includes(a.value), `type ${a.value}`);
  const signature = { 'image/jpeg': [0xff, 0xd8], 'image/png': [0x89, 0x50, 0x4e, 0x47], 'image/webp': [0x52, 0x49, 0x46, 0x46] }[a.value];
  expect(signature.every((v, i) => bytes[i] === v), 'type matches the signature');
  return a.value;
}

/** @param {Uint8Array} bytes */
async function complete(bytes) {
  const results = [await isComplete(bytes), await isComplete(new Blob([bytes])), await isComplete(bytes, 7), await isComplete(new Blob([bytes]), 13)];
  expect(results.every((r) => r === results[0]), `results depend on the slice: ${results}`);
  expect(typeof results[0] === 'boolean', 'a boolean');
  return results[0] ? 'complete' : 'cut off';
}

const OPEN_MESSAGES = [INVALID, TOO_MUCH_DATA, MANIFEST_DAMAGED, INCOMPLETE, GONE, JSON_TOO_BIG, NOT_READABLE];
const PHOTO_MESSAGES = [INVALID, DAMAGED_DATA, GONE];

/** @param {Uint8Array} bytes */
async function project(bytes) {
  const opened = await noticeOr(() => openProjectFile(new Blob([bytes])), OPEN_MESSAGES);
  if (opened.message) return short(opened.message);
  const source = opened.value;
  const { data } = source;
  expect(source.version === data.version, 'the version read is the one described');
  if (source.version === 2) {
    expect(data.logo ? source.logo.size === data.logo.size && source.logo.type === data.logo.type : source.logo === null, 'logo as described');
  }
  for (let i = 0; i < data.photos.length; i++) {
    const photo = await noticeOr(() => source.photo(i), PHOTO_MESSAGES);
    if (photo.message) return `photo: ${short(photo.message)}`;
    expect(photo.value instanceof Blob && IMAGE_TYPES.includes(photo.value.type), 'a typed picture');
    if (source.version === 2) expect(photo.value.size === data.photos[i].size && photo.value.type === data.photos[i].type, 'picture as described');
  }
  return `version ${source.version} read`;
}

/** Name, which seeds, and the run of each reader. */
export const READERS = [
  { name: 'exif', seeds: 'images', run: exif },
  { name: 'imageType', seeds: 'images', run: type },
  { name: 'complete', seeds: 'images', run: complete },
  { name: 'project-file', seeds: 'projects', run: project },
];
