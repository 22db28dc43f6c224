// Runs in the page (Chromium or the real WebKitGTK host) as the body of an async function with
// `PHOTOS` (JPEGs as base64), `COUNT` and `ROUNDS` defined before it: writes a project of COUNT
// photos in memory, every fourth one sideways and every fifth turned, and times reading it back
// as "Öffnen" does. Returns the figures as JSON.
const app = await import(new URL('app.js', document.baseURI).href);
const blobs = PHOTOS.map((b64) => new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/jpeg' }));
const photos = Array.from({ length: COUNT }, (_, i) => ({
  blob: blobs[i % 4 === 3 ? 1 : 0], caption: `Foto ${i + 1}`, date: '2026-05-01', marks: [], name: '', turn: i % 5 === 4 ? 1 : 0,
}));
const header = { project: 'Benchmark', location: 'Köln', date: '2026-12-14', author: 'Bench' };
const prepared = app.prepareManifest({ header, logo: null, options: { perPage: 4, quality: 'standard' }, photos });
const parts = [];
await app.writeProject(prepared, (bytes) => { parts.push(bytes.slice()); });
const file = new Blob(parts);
const times = [];
for (let r = 0; r < ROUNDS; r++) {
  const t0 = performance.now();
  const read = await app.readProject(file, () => {});
  times.push(performance.now() - t0);
  for (const p of read.photos) if (p.thumb.size === 0) throw new Error('empty thumbnail');
}
times.sort((a, b) => a - b);
return { cores: navigator.hardwareConcurrency, fileMiB: +(file.size / 1048576).toFixed(1), ms: times.map((t) => Math.round(t)), medianMs: Math.round(times[times.length >> 1]) };
