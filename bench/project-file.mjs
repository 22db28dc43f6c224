// Benchmark: the project writer and the version 2 reader on a project of 2 GiB of photos
// (64 × 32 MiB, taken from one file on disk), written to and read from a real file.
// Prints throughput and the process's peak memory, which stays near one photo rather than the
// file size. Usage: node bench/project-file.mjs [photos] (default 64).
import { open, rm, mkdir, writeFile, stat } from 'node:fs/promises';
import { openAsBlob } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { prepareManifest, writeProject, openProjectFile } from '../src/app/formats/project-file/index.js';

const MiB = 1048576;
const COUNT = Number(process.argv[2] ?? 64);
const SIZE = 32 * MiB;
const dir = path.join(tmpdir(), `merkalo-bench-project-${process.pid}`);

function peakMeter() {
  let peak = process.memoryUsage().rss;
  const timer = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 5);
  return () => { clearInterval(timer); return Math.max(peak, process.memoryUsage().rss); };
}

async function main() {
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
  const photoPath = path.join(dir, 'photo.jpg');
  const bytes = new Uint8Array(SIZE).fill(0x5a);
  bytes.set([0xff, 0xd8, 0xff], 0);
  await writeFile(photoPath, bytes);
  const photo = await openAsBlob(photoPath, { type: 'image/jpeg' });
  const photos = Array.from({ length: COUNT }, (_, i) => ({ blob: photo, caption: `Foto ${i + 1} – Außenwand`, date: '2026-05-01', marks: [], turn: 0 }));
  const header = { project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench' };
  const base = process.memoryUsage().rss;

  const target = path.join(dir, 'bench.merkalobilder');
  const handle = await open(target, 'w');
  let stop = peakMeter();
  let start = performance.now();
  const prepared = prepareManifest({ header, logo: null, options: { perPage: 4, quality: 'standard' }, photos });
  await writeProject(prepared, async (b) => { await handle.write(b); });
  await handle.close();
  let seconds = (performance.now() - start) / 1000;
  let peak = stop();
  const { size } = await stat(target);
  console.log(`write: ${(size / MiB).toFixed(0)} MiB in ${seconds.toFixed(2)} s (${(size / MiB / seconds).toFixed(0)} MiB/s), peak RSS ${((peak - base) / MiB).toFixed(0)} MiB above start`);

  stop = peakMeter();
  start = performance.now();
  const source = await openProjectFile(await openAsBlob(target));
  let read = 0;
  for (let i = 0; i < source.data.photos.length; i += 1) read += (await source.photo(i)).size;
  seconds = (performance.now() - start) / 1000;
  peak = stop();
  console.log(`read:  ${(read / MiB).toFixed(0)} MiB of photos in ${seconds.toFixed(2)} s (${(read / MiB / seconds).toFixed(0)} MiB/s), peak RSS ${((peak - base) / MiB).toFixed(0)} MiB above start`);
  await rm(dir, { recursive: true, force: true });
}

main().catch(async (error) => {
  console.error(error);
  await rm(dir, { recursive: true, force: true });
  process.exit(1);
});
