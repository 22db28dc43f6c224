// Runs in the page (Chromium or the real WebKitGTK host) as the body of an async function with
// `PHOTO` (a JPEG as base64), `W`, `H` and `ROUNDS` defined before it: times the ways to make a
// 760-pixel thumbnail from a photo and compares their pixels. Returns the figures as JSON.
const EDGE = 760;
const bytes = Uint8Array.from(atob(PHOTO), (c) => c.charCodeAt(0));
const blob = new Blob([bytes], { type: 'image/jpeg' });
const factor = EDGE / Math.max(W, H);
const tw = Math.max(1, Math.round(W * factor));
const th = Math.max(1, Math.round(H * factor));
const surface = (w, h) => new OffscreenCanvas(w, h);
const release = (s) => { s.width = 0; s.height = 0; };
const encode = (s, type, quality) => s.convertToBlob({ type, quality });

const probe = surface(1, 1);
probe.getContext('2d').fillRect(0, 0, 1, 1);
const t0 = performance.now();
const webpType = (await encode(probe, 'image/webp', 0.88)).type;
const probeMs = performance.now() - t0;
release(probe);

async function whiteJpeg(s) {
  const ctx = s.getContext('2d');
  ctx.save();
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, s.width, s.height);
  ctx.restore();
  return encode(s, 'image/jpeg', 0.88);
}

/** Full-size decoding, then one high-quality reduction on a surface. */
async function fullThenScale() {
  const bitmap = await createImageBitmap(blob);
  const s = surface(tw, th);
  const ctx = s.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(bitmap, 0, 0, tw, th);
  bitmap.close();
  return s;
}

/** Decoding straight to the thumbnail's size, drawn 1:1. */
async function decodeAtSize() {
  const bitmap = await createImageBitmap(blob, { resizeWidth: tw, resizeHeight: th, resizeQuality: 'high' });
  const s = surface(tw, th);
  s.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close();
  return s;
}

const reportFactor = 1600 / Math.max(W, H);
const rw = Math.round(W * reportFactor);
const rh = Math.round(H * reportFactor);

/** The picture reduced onto a white surface of w × h, as the report draws it. */
function onWhite(bitmap, w, h) {
  const s = surface(w, h);
  const ctx = s.getContext('2d', { alpha: false });
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, w, h);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(bitmap, 0, 0, w, h);
  return s;
}

const paths = {
  // What intake did before: WebP asked for every photo, JPEG on white where the answer is not WebP.
  'full size, WebP asked each time': async () => {
    const s = await fullThenScale();
    const webp = await encode(s, 'image/webp', 0.88);
    const out = webp.type === 'image/webp' ? webp : await whiteJpeg(s);
    release(s);
    return out;
  },
  'full size, WebP asked once': async () => {
    const s = await fullThenScale();
    const out = webpType === 'image/webp' ? await encode(s, 'image/webp', 0.88) : await whiteJpeg(s);
    release(s);
    return out;
  },
  'decoded at size, WebP asked once': async () => {
    const s = await decodeAtSize();
    const out = webpType === 'image/webp' ? await encode(s, 'image/webp', 0.88) : await whiteJpeg(s);
    release(s);
    return out;
  },
  'full-size decoding alone': async () => { (await createImageBitmap(blob)).close(); },
  // A report image at "standard" (1600 pixels), before its JPEG is encoded.
  'report 1600, full size': async () => {
    const bitmap = await createImageBitmap(blob);
    const s = onWhite(bitmap, rw, rh);
    bitmap.close();
    release(s);
  },
  'report 1600, decoded at size': async () => {
    const bitmap = await createImageBitmap(blob, { resizeWidth: rw, resizeHeight: rh, resizeQuality: 'high' });
    const s = onWhite(bitmap, rw, rh);
    bitmap.close();
    release(s);
  },
};

const times = {};
for (const name of Object.keys(paths)) times[name] = [];
await paths['full size, WebP asked once'](); // warm-up
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, run] of Object.entries(paths)) {
    const t = performance.now();
    await run();
    times[name].push(performance.now() - t);
  }
}
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[s.length >> 1]; };

// How far decoding at size is from the reduction of the full-size picture, per channel (0–255).
const a = await fullThenScale();
const b = await decodeAtSize();
const pa = a.getContext('2d').getImageData(0, 0, tw, th).data;
const pb = b.getContext('2d').getImageData(0, 0, tw, th).data;
release(a);
release(b);
let most = 0;
let sum = 0;
for (let i = 0; i < pa.length; i++) {
  if ((i & 3) === 3) continue;
  const d = Math.abs(pa[i] - pb[i]);
  most = Math.max(most, d);
  sum += d;
}

// Whether workers exist, and whether a worker from this page's own origin may start at all.
const workers = typeof Worker === 'function';
const cores = navigator.hardwareConcurrency || 1;

// The program's own picture workers, given nothing but thumbnail jobs: the most the pool can
// do per photo, without anything of the page's thread. Each worker takes the next photo at once.
const POOLED = 16;
/** @returns {Promise<Worker>} */
async function pictureWorker() {
  const w = new Worker('/picture-worker.js', { type: 'module' });
  await new Promise((resolve) => w.addEventListener('message', (e) => 'ready' in e.data && resolve(undefined), { once: true }));
  return w;
}
let jobId = 1;
const job = (w) => new Promise((resolve, reject) => {
  const id = jobId++;
  const answer = (e) => {
    if (e.data.id !== id) return;
    w.removeEventListener('message', answer);
    if (e.data.failure) reject(new Error(e.data.failure.message));
    else resolve(undefined);
  };
  w.addEventListener('message', answer);
  w.postMessage({ id, job: { kind: 'thumbnail', kept: blob, declared: { width: W, height: H }, turn: 0, dated: true } });
});
const pooled = {};
if (workers) {
  for (const count of [1, 2, 4]) {
    const pool = await Promise.all(Array.from({ length: count }, pictureWorker));
    let next = 0;
    const t = performance.now();
    await Promise.all(pool.map(async (w) => { while (next++ < POOLED) await job(w); }));
    pooled[count] = Number(((performance.now() - t) / POOLED).toFixed(1));
    for (const w of pool) w.terminate();
  }
}

return {
  engine: navigator.userAgent,
  cores,
  workers,
  webpType,
  probeMs: Number(probeMs.toFixed(2)),
  size: [W, H, tw, th],
  medianMs: Object.fromEntries(Object.entries(times).map(([k, v]) => [k, Number(median(v).toFixed(1))])),
  atSizeDiff: { most, mean: Number((sum / (pa.length * 0.75)).toFixed(3)) },
  pooled,
  pooledPhotos: POOLED,
};
