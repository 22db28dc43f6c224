// Plans taken in, in headless Chromium under the page's own content policy: images through the
// photo intake's checks and upright, PDF pages measured as poppler measures them and drawn by
// pdf.js in its worker, each bad file refused with its message, and nothing fetched or run that
// a PDF asks for.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { openApp, uiDir } from './lib/browser.mjs';
import { makeImage, tempDir, convert } from '../fixtures/images.mjs';
import { makePdf, encrypted, withEmbeddedFonts, popplerSizes } from '../fixtures/plan-pdfs.mjs';

const NOT_A_PLAN = 'Bitte verwenden Sie ein gültiges JPG-, PNG- oder WebP-Bild oder eine PDF-Datei als Plan.';
const TOO_BIG = 'Plan fehlt oder überschreitet 32 MiB.';
const DAMAGED = 'PDF-Datei beschädigt oder nicht lesbar.';
const ENCRYPTED = 'Verschlüsselte PDF-Dateien können nicht als Plan dienen. Bitte verwenden Sie eine unverschlüsselte Fassung.';
const PAGE_TOO_BIG = 'Zu große PDF-Seite (max. 14.400 pt, also 5,08 m je Kante).';

const BLUE = [0.2, 0.4, 0.9];
const ONE_PAGE = makePdf([{ width: 1191, height: 842, fill: BLUE }]);
// Page 2 lies on its side: shown, its top edge (the dark bar) is on the right.
const TWO_PAGES = makePdf([{ width: 595, height: 842 }, { width: 842, height: 595, rotate: 90, fill: [0.9, 0.5, 0.1] }]);

let tmp;
let app;
/** @type {URL[]} every request the page or its workers made */
const requests = [];
const dialogs = [];

before(async () => {
  tmp = tempDir('merkalo-plans-');
  app = await openApp({ routes: { '/ran': (req, res) => res.end() } });
  app.context.on('request', (r) => requests.push(new URL(r.url())));
  app.page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss();
  });
  await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    w.app = await import('/app.js');
    w.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => w.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    w.files = {};
    // Takes the file in; the outcome as plain data, with the pages asked about.
    w.take = async (name, chosen = 1) => {
      const asked = [];
      try {
        const plan = await w.app.takePlan(w.files[name], name, { choosePage: async (n) => (asked.push(n), chosen) });
        w.last = plan;
        return { asked, plan: plan && await w.described(plan) };
      } catch (error) {
        return { asked, error: error.message, notice: error instanceof w.app.Notice };
      }
    };
    // A plan as data: its members, the picture's size and its colour at fractions of it, as the
    // interface's own reading decodes it, and what that reading would still have to turn.
    const meta = await import('/image-meta.js');
    w.described = async (plan) => {
      const { bitmap, steps } = await new meta.Picture(plan.picture).decoded();
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      const at = (fx, fy) => [...ctx.getImageData(Math.floor(fx * (bitmap.width - 1)), Math.floor(fy * (bitmap.height - 1)), 1, 1).data.slice(0, 3)];
      const same = plan.blob === w.files.current || new Uint8Array(await plan.blob.arrayBuffer()).join() === new Uint8Array(await w.files.current.arrayBuffer()).join();
      return {
        name: plan.name, page: plan.page, width: plan.width, height: plan.height, type: plan.blob.type, sameBytes: same,
        pictureType: plan.picture.type, picture: [bitmap.width, bitmap.height], steps,
        top: at(0.5, 0.02), right: at(0.98, 0.5), middle: at(0.5, 0.6), topLeft: at(0.02, 0.02),
      };
    };
  });
});

after(async () => {
  await app?.close();
  tmp?.remove();
});

/** Puts bytes into the page as a File named `name`. */
async function give(name, bytes) {
  await app.page.evaluate(({ name, b64 }) => {
    const w = /** @type {any} */ (window);
    w.files[name] = new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name);
    w.files.current = w.files[name];
  }, { name, b64: Buffer.from(bytes).toString('base64') });
}

/** @param {string} name @param {number} [chosen] */
const take = (name, chosen) => app.page.evaluate(({ name, chosen }) => /** @type {any} */ (window).take(name, chosen), { name, chosen });

const near = (got, want, tolerance = 40) => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);
const rgb = (fill) => fill.map((v) => Math.round(v * 255));
const DARK = rgb([0.1, 0.1, 0.1]);

test('an image plan keeps its bytes and is shown upright, whatever its orientation tag', async () => {
  const cases = [
    { name: 'Erdgeschoss.png', format: 'png', w: 300, h: 200, orientation: 1 },
    { name: 'Keller.jpg', format: 'jpeg', w: 240, h: 160, orientation: 6 },
    { name: 'Dach.webp', format: 'webp', w: 160, h: 240, orientation: 3 },
  ];
  for (const c of cases) {
    const image = makeImage(tmp.dir, c);
    await give(c.name, readFileSync(image.file));
    const { asked, plan, error } = await take(c.name);
    assert.equal(error, undefined, c.name);
    assert.deepEqual(asked, [], c.name);
    assert.equal(plan.name, c.name.replace(/\..*$/, ''));
    assert.equal(plan.page, 1);
    assert.equal(plan.sameBytes, true, `${c.name}: the original bytes are kept`);
    assert.deepEqual([plan.width, plan.height], [c.w, c.h], `${c.name}: the size as shown`);
    // The picture is upright as decoded, with nothing left to turn: every way of drawing it,
    // the engine's and the interface's own, shows it as the positions on it mean it.
    assert.deepEqual(plan.steps, [], c.name);
    assert.deepEqual(plan.picture, [c.w, c.h], c.name);
    assert.ok(near(plan.topLeft, [20, 40, 60]), `${c.name}: upright picture, got ${plan.topLeft}`);
  }
});

test('a one-page PDF is taken without a question, measured as poppler does and drawn by pdf.js', async () => {
  await give('Lageplan.pdf', ONE_PAGE);
  const { asked, plan, error } = await take('Lageplan.pdf');
  assert.equal(error, undefined);
  assert.deepEqual(asked, []);
  const [size] = popplerSizes(tmp.dir, ONE_PAGE);
  assert.deepEqual({ width: plan.width, height: plan.height }, size);
  assert.equal(plan.type, 'application/pdf');
  assert.equal(plan.sameBytes, true);
  assert.equal(plan.name, 'Lageplan');
  assert.equal(plan.page, 1);
  assert.equal(plan.pictureType, 'image/png');
  assert.equal(plan.picture[0], 2400);
  assert.ok(Math.abs(plan.picture[1] - 2400 * 842 / 1191) <= 1, `aspect: ${plan.picture}`);
  assert.ok(near(plan.top, DARK), `top bar: ${plan.top}`);
  assert.ok(near(plan.middle, rgb(BLUE)), `page colour: ${plan.middle}`);
});

test('a PDF of two pages asks which page, and the page chosen is taken as shown', async () => {
  await give('Geschosse.pdf', TWO_PAGES);
  const sizes = popplerSizes(tmp.dir, TWO_PAGES);
  for (const page of [1, 2]) {
    const { asked, plan, error } = await take('Geschosse.pdf', page);
    assert.equal(error, undefined);
    assert.deepEqual(asked, [2]);
    assert.equal(plan.page, page);
    assert.deepEqual({ width: plan.width, height: plan.height }, sizes[page - 1], `page ${page}`);
    assert.equal(Math.max(...plan.picture), 2400);
    // Drawn turned as shown: the page's top bar on the right of the upright picture.
    if (page === 2) assert.ok(near(plan.right, DARK) && !near(plan.top, DARK), `turned page: ${plan.right} ${plan.top}`);
    else assert.ok(near(plan.top, DARK), `upright page: ${plan.top}`);
  }
  const cancelled = await take('Geschosse.pdf', null);
  assert.deepEqual(cancelled, { asked: [2], plan: null });
});

test('a plan read again and drawn for the report: PDF pages at the edge asked, images as their bytes', async () => {
  await give('Ansicht.png', readFileSync(makeImage(tmp.dir, { name: 'Ansicht.png', format: 'png', w: 60, h: 40 }).file));
  await give('Geschosse.pdf', TWO_PAGES);
  const out = await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    const blob = new Blob([await w.files['Geschosse.pdf'].arrayBuffer()], { type: 'application/pdf' });
    const read = await w.app.readPlan(blob, 'Obergeschoss', 2);
    const sizeOf = async (b) => {
      const bitmap = await createImageBitmap(b);
      return [bitmap.width, bitmap.height];
    };
    const image = { blob: w.files['Ansicht.png'] };
    return {
      read: { name: read.name, page: read.page, width: read.width, height: read.height },
      raster: await sizeOf(await w.app.planRaster(read, 1000)),
      first: await sizeOf(await w.app.planRaster({ ...read, page: 1 }, 900)),
      imageSame: (await w.app.planRaster({ ...image, page: 1 }, 500)) === image.blob,
      wrongPage: await w.app.readPlan(blob, 'x', 3).then(() => 'taken', (e) => e.message),
    };
  });
  const sizes = popplerSizes(tmp.dir, TWO_PAGES);
  assert.deepEqual(out.read, { name: 'Obergeschoss', page: 2, ...sizes[1] });
  // Both pages stand upright as shown, page 2 by its rotation.
  assert.deepEqual(out.raster, [Math.round(1000 * 595 / 842), 1000]);
  assert.deepEqual(out.first, [Math.round(900 * 595 / 842), 900]);
  assert.equal(out.imageSame, true);
  assert.equal(out.wrongPage, DAMAGED);
});

test('images inside a PDF are drawn, JPEG and JPEG 2000 alike', async () => {
  const RED = [200, 30, 30];
  for (const [format, filter] of [['jpg', 'DCTDecode'], ['jp2', 'JPXDecode']]) {
    const file = path.join(tmp.dir, `rot.${format}`);
    convert(['-size', '64x48', `xc:rgb(${RED.join(',')})`, '-quality', '95', file]);
    const image = { bytes: readFileSync(file), width: 64, height: 48, filter };
    await give(`bild-${format}.pdf`, makePdf([{ width: 800, height: 600, fill: [1, 1, 1], image }]));
    const { plan, error } = await take(`bild-${format}.pdf`);
    assert.equal(error, undefined, format);
    // The image covers the lower left quarter.
    const got = await app.page.evaluate(async () => {
      const w = /** @type {any} */ (window);
      const bitmap = await createImageBitmap(w.last.picture);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return [...ctx.getImageData(Math.round(bitmap.width / 4), Math.round(bitmap.height * 0.75), 1, 1).data.slice(0, 3)];
    });
    assert.equal(plan.width, 800);
    assert.ok(near(got, RED), `${format}: ${got}`);
  }
});

test('what a plan is comes from its bytes, not its name', async () => {
  await give('Plan.png', ONE_PAGE);
  assert.equal((await take('Plan.png')).plan?.type, 'application/pdf');
  const image = makeImage(tmp.dir, { name: 'bild.png', format: 'png', w: 40, h: 30 });
  await give('Plan.pdf', readFileSync(image.file));
  assert.equal((await take('Plan.pdf')).plan?.type, 'image/png');
});

test('each file that cannot be a plan is refused with its message', async () => {
  const page = (width, height, more = {}) => makePdf([{ width, height, ...more }]);
  const cases = [
    { name: 'notiz.pdf', bytes: Buffer.from('Das ist kein Plan, nur ein Text mit genug Zeichen.\n'), message: NOT_A_PLAN },
    { name: 'leer.pdf', bytes: Buffer.alloc(0), message: TOO_BIG },
    { name: 'kaputt.pdf', bytes: Buffer.concat([Buffer.from('%PDF-1.7\n'), Buffer.alloc(4000, 0x7a)]), message: DAMAGED },
    { name: 'abgeschnitten.pdf', bytes: TWO_PAGES.subarray(0, 200), message: DAMAGED },
    { name: 'ohne-seiten.pdf', bytes: makePdf([]), message: DAMAGED },
    { name: 'passwort.pdf', bytes: encrypted(tmp.dir, ONE_PAGE, 'geheim'), message: ENCRYPTED },
    { name: 'nur-eigentuemer.pdf', bytes: encrypted(tmp.dir, ONE_PAGE, ''), message: ENCRYPTED },
    { name: 'riesig.pdf', bytes: page(14401, 600), message: PAGE_TOO_BIG },
    { name: 'hoch-gedreht.pdf', bytes: page(600, 14401, { rotate: 90 }), message: PAGE_TOO_BIG },
    { name: 'einheiten.pdf', bytes: page(1000, 800, { userUnit: 15 }), message: PAGE_TOO_BIG },
  ];
  for (const c of cases) {
    await give(c.name, c.bytes);
    const got = await take(c.name);
    assert.deepEqual(got, { asked: [], error: c.message, notice: true }, c.name);
  }
  // At the limits: a page 14400 pt long is a plan.
  await give('grenze.pdf', page(14400, 300));
  assert.equal((await take('grenze.pdf')).plan?.width, 14400);
});

test('a plan over 32 MiB is refused before it is read, at exactly 32 MiB it is read', async () => {
  await give('klein.pdf', makePdf([{ width: 14400, height: 300 }]));
  const out = await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    const head = await w.files['klein.pdf'].arrayBuffer();
    const padded = (size) => new File([head, new Uint8Array(size - head.byteLength).fill(0x0a)], 'gross.pdf');
    const outcome = (p) => p.then((plan) => plan.width, (e) => e.message);
    return {
      over: await outcome(w.app.takePlan(padded(32 * 1048576 + 1), 'gross.pdf', { choosePage: async () => 1 })),
      at: await outcome(w.app.takePlan(padded(32 * 1048576), 'gross.pdf', { choosePage: async () => 1 })),
    };
  });
  assert.deepEqual(out, { over: TOO_BIG, at: 14400 });
});

test('fonts the PDF embeds are drawn under the page policy', async () => {
  const pdf = withEmbeddedFonts(tmp.dir, makePdf([{ width: 400, height: 300, fill: [1, 1, 1], text: 'MMMMMMMM' }]));
  await give('schrift.pdf', pdf);
  const out = await app.page.evaluate(async () => {
    const w = /** @type {any} */ (window);
    const plan = await w.app.takePlan(w.files['schrift.pdf'], 'schrift.pdf', { choosePage: async () => 1 });
    const bitmap = await createImageBitmap(plan.picture);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    // The text's line: a band through the middle, below the dark bar at the top.
    const band = ctx.getImageData(0, Math.round(bitmap.height * 0.4), bitmap.width, Math.round(bitmap.height * 0.15)).data;
    let dark = 0;
    for (let i = 0; i < band.length; i += 4) if (band[i] < 100 && band[i + 1] < 100 && band[i + 2] < 100) dark++;
    return { dark: dark / (band.length / 4), violations: w.violations };
  });
  assert.ok(out.dark > 0.03, `text drawn: ${out.dark}`);
  assert.deepEqual(out.violations, []);
});

test('a JavaScript action in a PDF does nothing, and reading plans fetched nothing but the interface', async () => {
  const url = new URL('/ran', app.server.url).href;
  const pdf = makePdf([{ width: 500, height: 400, text: 'Erdgeschoss' }], { javascript: `app.alert('lief'); app.launchURL('${url}', true); this.submitForm('${url}');` });
  await give('skript.pdf', pdf);
  const { plan, error } = await take('skript.pdf');
  assert.equal(error, undefined);
  assert.equal(plan.width, 500);
  assert.deepEqual(dialogs, []);
  const served = new Set();
  const walk = (dir) => {
    for (const f of readdirSync(dir)) {
      const full = path.join(dir, f);
      if (statSync(full).isDirectory()) walk(full);
      else served.add('/' + path.relative(uiDir, full).split(path.sep).join('/'));
    }
  };
  walk(uiDir);
  const origin = new URL(app.server.url).origin;
  const outside = requests.filter((r) => !(r.protocol === 'blob:' || (r.origin === origin && served.has(r.pathname))));
  assert.deepEqual(outside.map(String), []);
  // The PDF reader came from its own files, in its own worker.
  assert.ok(requests.some((r) => r.pathname === '/plan-pages.js'));
  assert.ok(requests.some((r) => r.pathname === '/plan-pages-worker.js'));
  assert.deepEqual(await app.page.evaluate(() => /** @type {any} */ (window).violations), []);
});

test('each reading ends the worker it started, a refused file\'s too', { timeout: 60000 }, async () => {
  await give('ende.pdf', ONE_PAGE);
  assert.equal((await take('ende.pdf')).plan?.width, 1191);
  await give('ende-verschluesselt.pdf', encrypted(tmp.dir, ONE_PAGE, 'geheim'));
  assert.equal((await take('ende-verschluesselt.pdf')).error, ENCRYPTED);
  // Waits until the engine has let every such worker go; one left running fails by the timeout.
  const running = () => app.page.workers().filter((w) => w.url().endsWith('/plan-pages-worker.js'));
  while (running().length) await running()[0].waitForEvent('close').catch(() => {});
});
