// "PDF erstellen" with plans in the project: the report's plan pages are built from the project's
// plans and the photos' positions, each photo by its number in the list as it is at that moment,
// and the page estimate beside "PDF-Ausgabe" counts the plan pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { openFlows, command } from './flows-page.mjs';
import { run, runStatus, imageList } from './report-fixtures.mjs';
import { tempDir } from '../fixtures/images.mjs';

let app;
let page;
let tmp;
before(async () => {
  tmp = tempDir('merkalo-plan-report-');
  app = await openFlows();
  page = app.page;
});
after(async () => {
  await app?.close();
  tmp?.remove();
});

/**
 * Four photos, a wide plan "Erdgeschoss" of 3200 × 2000 pixels with photos 1 and 3 on it, a tall
 * plan "Garten" with photo 4, and a plan "Dach" with nobody on it.
 */
async function project() {
  await page.evaluate(async () => {
    const app = /** @type {any} */ (window).app;
    const picture = async (w, h, colour) => {
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext('2d');
      g.fillStyle = '#ffffff';
      g.fillRect(0, 0, w, h);
      g.strokeStyle = colour;
      g.lineWidth = Math.max(w, h) / 200;
      g.strokeRect(w / 10, h / 10, (8 * w) / 10, (8 * h) / 10);
      return c.convertToBlob({ type: 'image/png' });
    };
    const items = [];
    for (let i = 0; i < 4; i++) items.push(await app.makePhoto(await picture(48, 36, `hsl(${i * 90} 60% 50%)`), { caption: `Foto ${i + 1}`, date: '' }));
    app.replaceProject({ project: 'Halle 3', location: '', date: '', author: '', perPage: 2, quality: 'compact' }, items, null, { isExample: false });
    const plan = async (name, w, h) => {
      const blob = await picture(w, h, '#202020');
      return { blob, name, page: 1, picture: blob, width: w, height: h };
    };
    const floor = await plan('Erdgeschoss', 3200, 2000);
    const garden = await plan('Garten', 900, 1400);
    const roof = await plan('Dach', 500, 500);
    app.state.setPlans([floor, garden, roof], new Map([
      [items[0], { plan: floor, x: 0.25, y: 0.5, angle: 90 }],
      [items[2], { plan: floor, x: 0.75, y: 0.5, angle: 270 }],
      [items[3], { plan: garden, x: 0.5, y: 0.5, angle: 0 }],
    ]));
  });
}

const estimate = () => page.locator('#page-estimate').textContent();

/** Writes the report through "PDF erstellen" and checks it with qpdf. */
async function report(name) {
  const download = page.waitForEvent('download');
  await command(page, 'pdf');
  const file = path.join(tmp.dir, `${name}.pdf`);
  await (await download).saveAs(file);
  const check = await runStatus('qpdf', ['--check', file]);
  assert.equal(check.code, 0, check.stdout + check.stderr);
  return file;
}

const pageText = async (file, n) => (await run('pdftotext', ['-f', String(n), '-l', String(n), file, '-'])).replace(/\s+/g, ' ');
const pages = async (file) => Number(/^Pages:\s+(\d+)$/m.exec(await run('pdfinfo', [file]))[1]);

test('the plan pages follow the project: positions, numbers in the list, moves and removals', async () => {
  await project();
  // Two plans with photos, two photo pages; "Dach" has none.
  assert.equal(await estimate(), 'A4 · 4 Seiten');
  let file = await report('plans');
  assert.equal(await pages(file), 4);
  assert.match(await pageText(file, 1), /Fotoübersichtsplan: Erdgeschoss .*Fotos 1, 3 .*Seite 1 von 4/);
  assert.match(await pageText(file, 2), /Fotoübersichtsplan: Garten .*Foto 4 .*Seite 2 von 4/);
  assert.match(await run('pdfinfo', ['-f', '1', '-l', '2', file]), /Page\s+1 size:\s+841\.89 x 595\.276 pts[\s\S]*Page\s+2 size:\s+595\.276 x 841\.89 pts/);
  // The plan as large as "Kompakt" makes photos, drawn from the plan's picture.
  const plans = (await imageList(file)).filter((im) => im.page <= 2).map((im) => [im.page, im.width, im.height]);
  assert.deepEqual(plans, [[1, 960, 600], [2, 617, 960]]);

  // The third photo moved to the front is number 1, the first photo number 2.
  await page.evaluate(() => {
    const { state } = /** @type {any} */ (window).app;
    state.move(state.photos[2], 0);
  });
  file = await report('moved');
  assert.match(await pageText(file, 1), /Fotos 1, 2 /);

  // Without the photo on "Garten" its page goes, and the estimate follows.
  await page.evaluate(() => {
    const { state } = /** @type {any} */ (window).app;
    state.remove(state.photos[3]);
  });
  assert.equal(await estimate(), 'A4 · 3 Seiten');
  file = await report('removed');
  assert.equal(await pages(file), 3);
  assert.doesNotMatch(await run('pdftotext', [file, '-']), /Garten/);

  // Plans taken away as one step: the report is as without them, and undo brings the page back.
  await page.evaluate(() => /** @type {any} */ (window).app.state.setPlans([], new Map()));
  assert.equal(await estimate(), 'A4 · 2 Seiten');
  await page.evaluate(() => /** @type {any} */ (window).app.state.undo());
  assert.equal(await estimate(), 'A4 · 3 Seiten');
  assert.deepEqual(app.errors, []);
});
