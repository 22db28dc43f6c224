// The report's plan pages checked from outside: pdftotext for the title, the plan's name and each
// photo number where its marker is, pdfinfo for the landscape page, pdfimages for the plan
// embedded once at the quality's size, qpdf for the structure and the bookmarks, the photo index
// with its column "Plan", and "E-Mail" counting the plans in its size search.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openReportPage, tempDir, run, runStatus, imageList } from './report-fixtures.mjs';

const fixtures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../fixtures/report-v2');
const CONVERT = '/usr/bin/convert';

let dir;
let app;
before(async () => {
  dir = await tempDir();
  for (const name of ['a.jpg', 'b.png', 'c.jpg', 'logo.png']) await copyFile(path.join(fixtures, name), path.join(dir, name));
  // A floor plan wider than tall: white with dark walls; a site plan taller than wide, dark at the
  // top and light below, where the markers must stay readable.
  await run(CONVERT, [
    '-size', '2400x1600', 'xc:white', '-fill', 'none', '-stroke', '#202020', '-strokewidth', '14',
    '-draw', 'rectangle 80,80 2320,1520', '-draw', 'line 1200,80 1200,1520', '-draw', 'line 80,800 1200,800',
    path.join(dir, 'floor.png'),
  ]);
  await run(CONVERT, ['-size', '1200x1800', 'gradient:#1c2733-#e8eef4', '-quality', '90', path.join(dir, 'site.jpg')]);
  app = await openReportPage(dir);
});
after(async () => {
  await app?.close();
  await rm(dir, { recursive: true, force: true });
});

const PHOTOS = [
  { name: 'a.jpg', type: 'image/jpeg', caption: 'Flur', origin: 'IMG_0001.JPG' },
  { name: 'b.png', type: 'image/png', caption: 'Küche', origin: 'IMG_0002.PNG' },
  { name: 'c.jpg', type: 'image/jpeg', caption: 'Bad', origin: 'IMG_0003.JPG' },
  { name: 'a.jpg', type: 'image/jpeg', caption: 'Dach', origin: 'IMG_0004.JPG' },
  { name: 'c.jpg', type: 'image/jpeg', caption: 'Zufahrt', origin: 'IMG_0005.JPG' },
];
const FLOOR = {
  name: 'Erdgeschoss', file: 'floor.png', type: 'image/png', width: 2400, height: 1600,
  positions: [{ number: 1, x: 0.2, y: 0.3, angle: 90 }, { number: 2, x: 0.5, y: 0.6, angle: 180 }, { number: 3, x: 0.8, y: 0.3, angle: 270 }],
};
const SITE = { name: 'Lageplan Süd', file: 'site.jpg', type: 'image/jpeg', width: 1200, height: 1800, positions: [{ number: 5, x: 0.5, y: 0.15, angle: 0 }] };
// A plan nobody stands on gets no page.
const CELLAR = { name: 'Keller', file: 'floor.png', type: 'image/png', width: 2400, height: 1600, positions: [] };
const PROJECT = { project: 'Bergstraße 12', location: 'Köln', date: '2026-12-14', author: 'Jörg Weiß', created: '2026-12-19T04:12:30Z' };

/** Builds a report in the page, the plans' pictures fetched from the folder, and writes it there. */
async function build(options, name) {
  const input = { ...PROJECT, perPage: 2, quality: 'standard', photos: PHOTOS, ...options };
  const r = await app.page.evaluate(async ([input, name]) => {
    const w = /** @type {any} */ (window);
    const plans = [];
    for (const plan of input.plans ?? []) {
      const { file, type, ...rest } = plan;
      plans.push({ ...rest, raster: await w.imageData(file, type) });
    }
    return w.buildReport({ ...input, plans }, name);
  }, [input, name]);
  assert.equal(r.error, null);
  return path.join(dir, name);
}

const pageText = (file, n) => run('pdftotext', ['-layout', '-f', String(n), '-l', String(n), file, '-']);

/** The words of page `n` with their boxes, from pdftotext's bounding-box output. */
async function words(file, n) {
  const html = await run('pdftotext', ['-bbox', '-f', String(n), '-l', String(n), file, '-']);
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map((m) => ({ x: (+m[1] + +m[3]) / 2, y: (+m[2] + +m[4]) / 2, xMin: +m[1], xMax: +m[3], text: m[5].replaceAll('&amp;', '&') }));
}

/** Width and height of page `n` in points, as pdfinfo gives them. */
async function pageSize(file, n) {
  const info = await run('pdfinfo', ['-f', String(n), '-l', String(n), file]);
  const m = new RegExp(`^Page\\s+${n} size:\\s+([\\d.]+) x ([\\d.]+) pts`, 'm').exec(info);
  return m && [+m[1], +m[2]];
}

test('plan pages: a page per plan with positions, titled, fitted, each number where its marker is', async () => {
  const file = await build({ cover: true, index: true, logo: 'logo.png', plans: [FLOOR, CELLAR, SITE] }, 'plans.pdf');
  const check = await runStatus('qpdf', ['--check', file]);
  assert.equal(check.code, 0, check.stdout + check.stderr);
  // Cover, two plan pages, three photo pages, one index page.
  const pages = 7;
  assert.match(await run('pdfinfo', [file]), new RegExp(`^Pages:\\s+${pages}$`, 'm'));
  assert.deepEqual(await pageSize(file, 2), [841.89, 595.276], 'the wide plan on a landscape page');
  assert.deepEqual(await pageSize(file, 3), [595.276, 841.89], 'the tall plan upright');
  for (const k of [1, 4, 5, 6, 7]) assert.deepEqual(await pageSize(file, k), [595.276, 841.89], `page ${k}`);
  for (let k = 1; k <= pages; k++) assert.match(await pageText(file, k), new RegExp(`Seite ${k} von ${pages}`), `page ${k}`);

  const floor = (await pageText(file, 2)).replace(/[ \t]+/g, ' ');
  assert.match(floor, /Fotoübersichtsplan: Erdgeschoss/);
  assert.match(floor, /Fotos 1 – 3/);
  const site = (await pageText(file, 3)).replace(/[ \t]+/g, ' ');
  assert.match(site, /Fotoübersichtsplan: Lageplan Süd/);
  assert.match(site, /Foto 5/);
  assert.doesNotMatch(await run('pdftotext', [file, '-']), /Keller/, 'a plan without positions is nowhere');

  // The numbers are text on the plan, spaced as their positions are (0.2, 0.5, 0.8 across,
  // 0.3, 0.6, 0.3 down), above the line of numbers.
  const onFloor = await words(file, 2);
  const line = onFloor.find((w) => w.text === 'Fotos');
  const marker = (n) => onFloor.find((w) => w.text === String(n) && w.y < line.y - 5);
  const [one, two, three] = [1, 2, 3].map(marker);
  assert.ok(one && two && three, JSON.stringify(onFloor.map((w) => w.text)));
  const across = three.x - one.x;
  assert.ok(Math.abs((two.x - one.x) / across - 0.5) < 0.02, `${one.x} ${two.x} ${three.x}`);
  assert.ok(Math.abs(one.y - three.y) < 0.5, `${one.y} ${three.y}`);
  // The plan as the numbers place it keeps its proportions and fills the room between the
  // title and the line of numbers.
  const plan = { w: across / 0.6, h: (two.y - one.y) / 0.3, top: one.y - 0.3 * ((two.y - one.y) / 0.3) };
  assert.ok(Math.abs(plan.w / plan.h - 1.5) < 0.03, `proportions ${plan.w} × ${plan.h}`);
  const title = onFloor.find((w) => w.text === 'Erdgeschoss');
  assert.ok(plan.top > title.y && plan.top - title.y < 30, `the plan's top ${plan.top} below the title at ${title.y}`);
  assert.ok(line.y > plan.top + plan.h && line.y - (plan.top + plan.h) < 30, `the line at ${line.y} below the plan's bottom ${plan.top + plan.h}`);
  // The header and footer reach across the landscape page.
  const right = Math.max(...onFloor.filter((w) => w.y > line.y + 5).map((w) => w.xMax));
  assert.ok(Math.abs(right - (841.89 - 32)) < 1, `"Seite 2 von 7" ends at the right margin: ${right}`);
  assert.ok(onFloor.find((w) => w.text === 'DATUM').x > 595.276, 'the header spread over the width');
  const onSite = await words(file, 3);
  const five = onSite.find((w) => w.text === '5' && w.y < onSite.find((x) => x.text === 'Foto').y - 5);
  assert.ok(five && Math.abs(five.x - 595.276 / 2) < 2, `the marker at the plan's middle: ${five?.x}`);

  // Each plan once, at the largest size of "standard", on its page (besides the logo, the
  // cover's only image).
  const images = await imageList(file);
  const logo = images.find((im) => im.page === 1).object;
  const onPage = (k) => images.filter((im) => im.page === k && im.object !== logo);
  assert.deepEqual(onPage(2).map((im) => [im.width, im.height]), [[1600, 1067]]);
  assert.deepEqual(onPage(3).map((im) => [im.width, im.height]), [[1067, 1600]]);
  const planObjects = [...onPage(2), ...onPage(3)].map((im) => im.object);
  assert.deepEqual(images.filter((im) => planObjects.includes(im.object)).map((im) => im.page), [2, 3], 'each plan drawn on its page alone');

  // Bookmarks in page order.
  const { outlines } = JSON.parse(await run('qpdf', ['--json', '--json-key=outlines', file]));
  assert.deepEqual(outlines.slice(0, 3).map((o) => [o.title, o.destpageposfrom1]), [
    ['Deckblatt', 1], ['Fotoübersichtsplan: Erdgeschoss', 2], ['Fotoübersichtsplan: Lageplan Süd', 3],
  ]);
  assert.deepEqual(outlines.slice(3).map((o) => o.destpageposfrom1), [4, 4, 5, 5, 6, 7]);

  // The index names each photo's plan; a photo on none has an empty cell.
  const index = await pageText(file, 7);
  const heads = index.split('\n').find((l) => l.includes('Bildunterschrift'));
  assert.match(heads, /Nr\.\s+Bildunterschrift\s+Aufgenommen\s+Datei\s+Plan\s+SHA-256/);
  const row = (n) => index.split('\n').find((l) => l.trimStart().startsWith(n));
  for (const n of ['01', '02', '03']) assert.match(row(n), /IMG_000\d\.\w+\s+Erdgeschoss\s+[0-9a-f]{16}/, n);
  assert.match(row('05'), /IMG_0005\.JPG\s+Lageplan Süd\s+[0-9a-f]{16}/);
  assert.match(row('04'), /IMG_0004\.JPG\s+[0-9a-f]{16}/);
});

test('without plans, or with none that has a position, there are no plan pages; the index keeps its columns without plans', async () => {
  const plain = await readFile(await build({ index: true }, 'none.pdf'));
  assert.ok(plain.equals(await readFile(await build({ index: true, plans: [] }, 'empty.pdf'))), 'an empty list changes no byte');
  const unplaced = await build({ index: true, plans: [CELLAR] }, 'unplaced.pdf');
  assert.match(await run('pdfinfo', [unplaced]), /^Pages:\s+4$/m);
  assert.doesNotMatch(await run('pdftotext', [unplaced, '-']), /Fotoübersichtsplan/);
  assert.match(await pageText(unplaced, 4), /Datei\s+Plan\s+SHA-256/, 'a project with a plan has the column');
  assert.doesNotMatch(await pageText(path.join(dir, 'none.pdf'), 4), /\bPlan\b/);
});

/** Builds, in the page, `count` photos and one plan of random grain (the hardest case for JPEG), and an "E-Mail" report of them. */
async function grainReport(count, withPlan, name) {
  return app.page.evaluate(async ([count, withPlan, name]) => {
    const c = new OffscreenCanvas(3000, 2000);
    const ctx = /** @type {OffscreenCanvasRenderingContext2D} */ (c.getContext('2d'));
    const img = ctx.createImageData(3000, 2000);
    let s = 7;
    for (let i = 0; i < img.data.length; i++) {
      s = (s * 1103515245 + 12345) >>> 0;
      img.data[i] = i % 4 === 3 ? 255 : s >>> 24;
    }
    ctx.putImageData(img, 0, 0);
    const blob = await c.convertToBlob({ type: 'image/jpeg', quality: 0.95 });
    const photos = Array.from({ length: count }, () => ({ blob, marks: [], caption: '', date: '' }));
    const plans = withPlan ? [{ name: 'Raster', raster: blob, width: 3000, height: 2000, positions: [{ number: 1, x: 0.5, y: 0.5, angle: 0 }] }] : [];
    const chunks = [];
    const length = await /** @type {any} */ (window).pdf.createPDF({ photos, plans, quality: 'email', perPage: 2 }, (b) => chunks.push(b));
    await fetch(`/out?name=${name}`, { method: 'POST', body: new Blob(chunks) });
    return length;
  }, [count, withPlan, name]);
}

test('"E-Mail" counts the plans: a plan that would cross 10,000,000 bytes makes every image smaller', async () => {
  // Three grain photos of 3000 × 2000 fit at "high" (2400 px); with a plan as large they would not.
  for (const [withPlan, edge, images] of [[false, 2400, 3], [true, 1600, 4]]) {
    const name = `mail-${withPlan ? 'plan' : 'none'}.pdf`;
    const length = await grainReport(3, withPlan, name);
    const file = path.join(dir, name);
    assert.ok(length <= 10000000, `${length} bytes`);
    assert.equal((await readFile(file)).length, length);
    assert.deepEqual((await imageList(file)).map((im) => im.width), Array(images).fill(edge), withPlan ? 'with the plan' : 'without');
    const check = await runStatus('qpdf', ['--check', file]);
    assert.equal(check.code, 0, check.stdout + check.stderr);
  }
});
