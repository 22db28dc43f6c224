// Reading project files: hostile and malformed files of both versions, and reading in ranges.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  openProjectFile, PROJECT_HEAD, INVALID, TOO_MUCH_DATA, MANIFEST_DAMAGED, INCOMPLETE, GONE,
  JSON_TOO_BIG, NOT_READABLE,
} from '../../src/app/formats/project-file/index.js';
import { manifest, mark, container, validFile, imageBytes, watchedFile, concat, bytesOfBlob } from './project-file-fixtures.mjs';
import { Notice } from '../../src/app/model/notice.js';

const MiB = 1048576;
const enc = (text) => new TextEncoder().encode(text);
const photoEntry = (over = {}) => ({ type: 'image/jpeg', size: 30, caption: '', date: '', marks: [], ...over });
const withPhoto = (over) => manifest({ photos: [photoEntry(over)] });

/** The message `openProjectFile` fails with, or 'ok'. */
async function outcome(file) {
  try {
    await openProjectFile(file instanceof Uint8Array ? new Blob([file]) : file);
    return 'ok';
  } catch (error) {
    assert.equal(error.name, 'Notice', String(error));
    return error.message;
  }
}

test('version 2 files that are malformed or hostile are refused with their message', async () => {
  const good = validFile(manifest());
  const flip = (bytes, at) => { const b = bytes.slice(); b[at] ^= 0xff; return b; };
  const cases = [
    ['the valid file', good, 'ok'],
    ['a head of version 3', concat([enc('MerkaloBilder/3\n'), good.subarray(16)]), NOT_READABLE],
    ['fewer than 20 bytes', PROJECT_HEAD, NOT_READABLE],
    ['an empty file', new Uint8Array(0), NOT_READABLE],
    ['manifest length 1', container('{', [], { length: 1 }), INVALID],
    ['manifest length 16,777,217', container(manifest(), [], { length: 16 * MiB + 1 }), INVALID],
    ['manifest length beyond the file', container(manifest({ photos: [] }), [], { length: 500 }), INVALID],
    ['manifest that is no JSON', container('{"format":"MerkaloBilder",', [imageBytes('image/jpeg', 30)]), MANIFEST_DAMAGED],
    ['manifest that is no UTF-8', container(concat([enc('{"project":"'), Uint8Array.of(0xc3, 0x28), enc('"}')])), MANIFEST_DAMAGED],
    ['manifest that is a list', container('[]'), INVALID],
    ['one extra byte before the end marker', container(manifest(), [imageBytes('image/jpeg', 31)]), INCOMPLETE],
    ['a photo cut short', container(manifest(), [imageBytes('image/jpeg', 29)]), INCOMPLETE],
    ['the last byte changed', flip(good, good.length - 1), INCOMPLETE],
    ['the end marker missing', good.subarray(0, good.length - 16), INCOMPLETE],
    ['"__proto__" in place of "photos"', container(JSON.stringify(manifest()).replace('"photos":', '"__proto__":'), [imageBytes('image/jpeg', 30)]), INVALID],
    ['an eleventh top-level member', validFile({ ...manifest(), extra: 1 }), INVALID],
    ['a missing top-level member', validFile((({ quality, ...rest }) => rest)(manifest())), INVALID],
    ['a photo entry with a sixth member', validFile(withPhoto({ name: 'a.jpg' })), INVALID],
    ['format misspelt', validFile(manifest({ format: 'Merkalobilder' })), INVALID],
    ['version 1 inside a container', validFile(manifest({ version: 1 })), INVALID],
    ['version given as text', validFile(manifest({ version: '2' })), INVALID],
    ['501 photos', validFile(manifest({}, Array(501).fill(24))), INVALID],
    ['500 photos', validFile(manifest({}, Array(500).fill(24))), 'ok'],
    ['perPage 3', validFile(manifest({ perPage: 3 })), INVALID],
    ['quality "best"', validFile(manifest({ quality: 'best' })), INVALID],
    ['project of 91 characters', validFile(manifest({ project: 'ä'.repeat(91) })), INVALID],
    ['location with a line feed', validFile(manifest({ location: 'a\nb' })), INVALID],
    ['author with U+007F', validFile(manifest({ author: 'a\u007f' })), INVALID],
    ['project that is a number', validFile(manifest({ project: 5 })), INVALID],
    ['date 2026-02-29', validFile(manifest({ date: '2026-02-29' })), INVALID],
    ['date 0000-01-01', validFile(manifest({ date: '0000-01-01' })), INVALID],
    ['caption of 181 characters', validFile(withPhoto({ caption: 'ü'.repeat(181) })), INVALID],
    ['caption of 180 characters with tab and line breaks', validFile(withPhoto({ caption: '\t\r\n' + 'ü'.repeat(177) })), 'ok'],
    ['caption with U+0007', validFile(withPhoto({ caption: 'Glocke\u0007' })), INVALID],
    ['caption that is null', validFile(withPhoto({ caption: null })), INVALID],
    ['photo date 1900-02-29', validFile(withPhoto({ date: '1900-02-29' })), INVALID],
    ['marks that are no list', validFile(withPhoto({ marks: {} })), INVALID],
    ['150 marks', validFile(withPhoto({ marks: Array(150).fill(mark()) })), 'ok'],
    ['151 marks', validFile(withPhoto({ marks: Array(151).fill(mark()) })), INVALID],
    ['a mark with x2 = 1.2', validFile(withPhoto({ marks: [mark(), mark({ x2: 1.2 })] })), INVALID],
    ['a mark with a negative coordinate', validFile(withPhoto({ marks: [mark({ y1: -0.01 })] })), INVALID],
    ['a mark with a coordinate as text', validFile(withPhoto({ marks: [mark({ x1: '0.5' })] })), INVALID],
    ['a mark of type "circle"', validFile(withPhoto({ marks: [mark({ type: 'circle' })] })), INVALID],
    ['a mark in blue', validFile(withPhoto({ marks: [mark({ color: 'blue' })] })), INVALID],
    ['a mark without y2', validFile(withPhoto({ marks: [(({ y2, ...rest }) => rest)(mark())] })), INVALID],
    ['a mark with a seventh member', validFile(withPhoto({ marks: [{ ...mark(), width: 2 }] })), INVALID],
    ['a mark that is null', validFile(withPhoto({ marks: [null] })), INVALID],
    ['photo typed image/gif', validFile(withPhoto({ type: 'image/gif' })), INVALID],
    ['photo typed IMAGE/JPEG', validFile(withPhoto({ type: 'IMAGE/JPEG' })), INVALID],
    ['photo of 23 bytes', validFile(withPhoto({ size: 23 })), INVALID],
    ['photo of 24 bytes', validFile(withPhoto({ size: 24 })), 'ok'],
    ['photo size 24.5', container(withPhoto({ size: 24.5 }), [imageBytes('image/jpeg', 24)]), INVALID],
    ['photo size as text', container(withPhoto({ size: '30' }), [imageBytes('image/jpeg', 30)]), INVALID],
    ['photo above 32 MiB', container(withPhoto({ size: 32 * MiB + 1 })), INVALID],
    ['photo sizes adding up to 2 GiB + 1', container(manifest({}, [...Array(63).fill(32 * MiB), 32 * MiB - 23, 24])), TOO_MUCH_DATA],
    ['photo sizes adding up to exactly 2 GiB', container(manifest({}, Array(64).fill(32 * MiB))), INCOMPLETE],
    ['logo above 2 MiB', container(manifest({ logo: { type: 'image/png', size: 2 * MiB + 1 } })), INVALID],
    ['logo with a third member', validFile(manifest({ logo: { type: 'image/png', size: 40, name: 'x' } })), INVALID],
    ['logo given as a data URL', validFile(manifest({ logo: 'data:image/png;base64,AAAA' })), INVALID],
  ];
  const failures = [];
  for (const [name, bytes, expected] of cases) {
    const got = await outcome(bytes);
    if (got !== expected) failures.push(`${name}: ${got}`);
  }
  assert.deepEqual(failures, []);
});

test('version 2: a leading byte order mark and "version": 2.0 are read; parts keep their bytes and types', async () => {
  const m = manifest({ logo: { type: 'image/webp', size: 40 } }, [30, 50]);
  m.photos[1].type = 'image/png';
  const text = JSON.stringify(m).replace('"version":2', '"version":2.0');
  const logo = imageBytes('image/webp', 40, 7);
  const photos = [imageBytes('image/jpeg', 30, 1), imageBytes('image/png', 50, 2)];
  const source = await openProjectFile(new Blob([container('\ufeff' + text, [logo, ...photos])]));
  assert.equal(source.data.version, 2);
  assert.equal(source.logo.type, 'image/webp');
  assert.deepEqual(await bytesOfBlob(source.logo), logo);
  for (const i of [0, 1]) {
    const blob = await source.photo(i);
    assert.equal(blob.type, m.photos[i].type);
    assert.deepEqual(await bytesOfBlob(blob), photos[i]);
  }
});

test('version 2 is read in ranges, never whole, and a file cut short later is noticed', async () => {
  const sizes = [4000, 3000, 5000];
  const m = manifest({ logo: { type: 'image/png', size: 100 } }, sizes);
  const bytes = validFile(m);
  const file = watchedFile(bytes);
  const source = await openProjectFile(file);
  for (const i of sizes.keys()) await source.photo(i);
  const longest = Math.max(...file.reads.map(([a, b]) => b - a));
  assert.ok(longest <= 5000, `largest read ${longest} of ${bytes.length}`);
  assert.ok(file.reads.every(([a, b]) => !(a === 0 && b >= bytes.length)));

  // The file shrinks after the checks: the part that comes up short fails, earlier ones were fine.
  const lastAt = bytes.length - 16 - 5000;
  const cut = await openProjectFile(watchedFile(bytes, { shortAt: lastAt }));
  await cut.photo(0);
  await assert.rejects(cut.photo(2), { name: 'Notice', message: GONE });

  const unreadable = { size: bytes.length, slice: (a, b) => (a === lastAt ? { arrayBuffer: () => Promise.reject(new Error('NotReadableError')) } : new Blob([bytes]).slice(a, b)) };
  const gone = await openProjectFile(unreadable);
  await assert.rejects(gone.photo(2), { message: GONE });
});

// A file the host reads refuses a range with its own reason (the file changed while it opens,
// it is gone): that reason is what the open fails with, wherever the range lies.
test('a reason given for an unreadable range is the reason the open fails with', async () => {
  const reason = 'Die Datei hat sich während des Öffnens geändert. Bitte versuchen Sie es erneut.';
  const sizes = [4000, 3000];
  const bytes = validFile(manifest({}, sizes));
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(16, true);
  const end = bytes.length - 16;
  const refusing = (refused) => ({
    size: bytes.length,
    slice: (a, b) => (refused(a) ? { arrayBuffer: () => Promise.reject(new Notice(reason)) } : new Blob([bytes]).slice(a, b)),
  });
  await assert.rejects(openProjectFile(refusing((a) => a === 0)), { name: 'Notice', message: reason });
  await assert.rejects(openProjectFile(refusing((a) => a === 20)), { name: 'Notice', message: reason });
  await assert.rejects(openProjectFile(refusing((a) => a === end)), { name: 'Notice', message: reason });
  const photo = await openProjectFile(refusing((a) => a === 20 + length));
  await assert.rejects(photo.photo(0), { name: 'Notice', message: reason });
  let reads = 0;
  const later = await openProjectFile(refusing((a) => a === end && ++reads > 1));
  await assert.rejects(later.intact(), { name: 'Notice', message: reason });
  const v1 = { size: 30, slice: (a, b) => new Blob([enc('{"format":"MerkaloBilder"}    ')]).slice(a, b), text: () => Promise.reject(new Notice(reason)) };
  await assert.rejects(openProjectFile(v1), { name: 'Notice', message: reason });
});

// Version 1: one JSON text, photos and logo as data URLs.
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const url = (type, bytes) => `data:${type};base64,${b64(bytes)}`;
const v1 = (over = {}, photos = [{ src: url('image/jpeg', imageBytes('image/jpeg', 30, 1)), caption: 'Schäden im Flur', date: '2025-01-31', marks: [mark()] }]) => ({
  ...manifest({ version: 1, photos }),
  ...over,
});
const v1File = (data) => enc(typeof data === 'string' ? data : JSON.stringify(data));

test('version 1 files are read with their data URLs', async () => {
  const jpeg = imageBytes('image/jpeg', 30, 1);
  const webp = imageBytes('image/webp', 61, 5);
  const logoURL = url('image/png', imageBytes('image/png', 40, 9));
  const data = v1({ logo: logoURL }, [
    { src: url('image/jpeg', jpeg), caption: 'Schäden im Flur', date: '2025-01-31', marks: [mark()] },
    { src: url('image/webp', webp), caption: '', date: '', marks: [] },
  ]);
  const source = await openProjectFile(new Blob([v1File(data)]));
  assert.equal(source.version, 1);
  assert.equal(source.logo, logoURL, 'the logo stays a data URL for parseLogo');
  assert.equal(source.data.photos[0].caption, 'Schäden im Flur');
  const first = await source.photo(0);
  assert.equal(first.type, 'image/jpeg');
  assert.deepEqual(await bytesOfBlob(first), jpeg);
  const second = await source.photo(1);
  assert.equal(second.type, 'image/webp');
  assert.deepEqual(await bytesOfBlob(second), webp);
});

test('version 1 files that are malformed are refused with their message', async () => {
  const photo = (src) => v1({}, [{ src, caption: '', date: '', marks: [] }]);
  const photoOf = async (data) => {
    const source = await openProjectFile(new Blob([v1File(data)]));
    return source.photo(0).then(() => 'ok', (e) => e.message);
  };
  const cases = [
    ['not JSON at all', v1File('Hallo'), NOT_READABLE],
    ['JSON cut short', v1File(JSON.stringify(v1()).slice(0, -1)), NOT_READABLE],
    ['version 2 without container', v1File(v1({ version: 2 })), INVALID],
    ['a logo that is a number', v1File(v1({ logo: 7 })), INVALID],
    ['a photo entry with type and size', v1File(v1({}, [{ src: 'x', type: 'image/jpeg', caption: '', date: '', marks: [] }])), INVALID],
    ['a photo entry without src', v1File(v1({}, [{ caption: '', date: '', marks: [] }])), INVALID],
    ['a caption with U+0000', v1File(v1({}, [{ src: 'x', caption: '\u0000', date: '', marks: [] }])), INVALID],
  ];
  for (const [name, bytes, expected] of cases) assert.equal(await outcome(bytes), expected, name);

  const size = { size: 96 * MiB + 1, slice: () => new Blob([enc('{}')]), text: () => Promise.resolve('{}') };
  assert.equal(await outcome(size), JSON_TOO_BIG);

  const photoCases = [
    ['a data URL of image/gif', photo(url('image/gif', imageBytes('image/jpeg', 30))), INVALID],
    ['a data URL in capitals', photo(url('IMAGE/JPEG', imageBytes('image/jpeg', 30))), INVALID],
    ['a src that is no text', photo(42), INVALID],
    ['Base64 with a character outside the alphabet', photo('data:image/jpeg;base64,' + b64(imageBytes('image/jpeg', 30)).replace(/.$/, '-')), INVALID],
    ['Base64 with "=" inside', photo('data:image/jpeg;base64,AA==' + b64(imageBytes('image/jpeg', 30))), 'Die Projektdatei enthält beschädigte Bilddaten.'],
    ['a photo above 32 MiB', photo(url('image/jpeg', new Uint8Array(32 * MiB + 3))), INVALID],
  ];
  for (const [name, data, expected] of photoCases) assert.equal(await photoOf(data), expected, name);
});
