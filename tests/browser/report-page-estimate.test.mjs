// The page estimate beside "PDF-Ausgabe" against the pages of the report written: the cover page,
// the photo pages and the photo index, which a long project name or more photos spread over more
// pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { openFlows, command, fillHeader } from './flows-page.mjs';
import { run, runStatus } from './report-fixtures.mjs';
import { tempDir } from '../fixtures/images.mjs';

const SHORT = { project: 'Halle 3', location: 'Köln', date: '2026-12-14', author: 'Jörg Weiß' };
// Two lines of title: the header ends lower, and an index page holds one row less.
const LONG = { ...SHORT, project: 'Wohnanlage Bergstraße 12–18, Haus C, Tiefgarage und Treppenhaus Nord' };
// One line of title, two once the logo narrows its room.
const MIDDLE = { ...SHORT, project: 'Wohnanlage Bergstraße 12–18, Haus C, Nord' };

let app;
let page;
let tmp;
before(async () => {
  tmp = tempDir('merkalo-estimate-');
  app = await openFlows();
  page = app.page;
});
after(async () => {
  await app?.close();
  tmp?.remove();
});

/** A project of `photos` small pictures with the given output options and logo. */
async function project({ photos, perPage, cover = false, index = false, logo = false }) {
  await page.evaluate(async ({ photos, perPage, cover, index, logo }) => {
    const app = /** @type {any} */ (window).app;
    const picture = async (w, h, colour) => {
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext('2d');
      g.fillStyle = colour;
      g.fillRect(0, 0, w, h);
      return c.convertToBlob({ type: 'image/png' });
    };
    const items = [];
    for (let i = 0; i < photos; i++) {
      items.push(await app.makePhoto(await picture(48, 36, `hsl(${(i * 37) % 360} 60% 50%)`), { caption: `Foto ${i + 1}`, date: '' }));
    }
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage, quality: 'compact' }, items, null, { isExample: false });
    app.state.setOptions({ perPage, cover, index });
    if (logo) app.state.setLogo({ blob: await picture(320, 80, '#1f3a5f'), src: '' });
  }, { photos, perPage, cover, index, logo });
}

const estimate = () => page.locator('#page-estimate').textContent();

/** Writes the report and gives its page count as pdfinfo reads it, and the last page's footer. */
async function reportPages(name) {
  const download = page.waitForEvent('download');
  await command(page, 'pdf');
  const file = path.join(tmp.dir, `${name}.pdf`);
  await (await download).saveAs(file);
  const check = await runStatus('qpdf', ['--check', file]);
  assert.equal(check.code, 0, check.stdout + check.stderr);
  const pages = Number(/^Pages:\s+(\d+)$/m.exec(await run('pdfinfo', [file]))[1]);
  const last = await run('pdftotext', ['-f', String(pages), '-l', String(pages), file, '-']);
  return { pages, footer: /Seite (\d+) von (\d+)/.exec(last)?.slice(1).map(Number) };
}

const text = (pages) => `A4 · ${pages} ${pages === 1 ? 'Seite' : 'Seiten'}`;

test('the estimate is the number of pages the report has, with cover page and photo index', async () => {
  /** [name, project, project data, pages] */
  const cases = [
    ['plain', { photos: 5, perPage: 4 }, SHORT, 2],
    ['cover', { photos: 1, perPage: 4, cover: true }, SHORT, 2],
    // Three photos two to a page with both on: four pages, not two.
    ['both', { photos: 3, perPage: 2, cover: true, index: true }, SHORT, 4],
    ['index-full', { photos: 19, perPage: 4, index: true }, SHORT, 6],
    ['index-long-title', { photos: 19, perPage: 4, index: true }, LONG, 7],
    ['index-middle-title', { photos: 19, perPage: 4, index: true }, MIDDLE, 6],
    ['index-middle-title-logo', { photos: 19, perPage: 4, index: true, logo: true }, MIDDLE, 7],
    ['index-three-pages', { photos: 41, perPage: 2, cover: true, index: true, logo: true }, SHORT, 25],
  ];
  for (const [name, options, header, pages] of cases) {
    await project(options);
    await fillHeader(page, header);
    assert.equal(await estimate(), text(pages), `${name}: estimate`);
    const written = await reportPages(name);
    assert.equal(written.pages, pages, `${name}: pages of the report`);
    assert.deepEqual(written.footer, [pages, pages], `${name}: "Seite k von N" on the last page`);
  }
  assert.deepEqual(app.errors, []);
});

test('the estimate follows the options, the project name and the logo as they change', async () => {
  await project({ photos: 19, perPage: 4 });
  await fillHeader(page, SHORT);
  const steps = [
    ['nothing on', () => {}, 5],
    ['index on', () => page.check('input[name="index"][value="on"]'), 6],
    ['cover on', () => page.check('input[name="cover"][value="on"]'), 7],
    ['a title of one line', () => page.fill('#project', MIDDLE.project), 7],
    ['a logo, beside which the title takes two lines', () => page.evaluate(async () => {
      const c = new OffscreenCanvas(320, 80);
      c.getContext('2d').fillRect(0, 0, 320, 80);
      /** @type {any} */ (window).app.state.setLogo({ blob: await c.convertToBlob({ type: 'image/png' }), src: '' });
    }), 8],
    ['two per page', () => page.check('input[name="per-page"][value="2"]'), 13],
    ['undo', () => page.evaluate(() => /** @type {any} */ (window).app.state.undo()), 8],
    ['no logo', () => page.evaluate(() => /** @type {any} */ (window).app.state.setLogo(null)), 7],
    ['a title of two lines', () => page.fill('#project', LONG.project), 8],
    ['a short title', () => page.fill('#project', SHORT.project), 7],
    ['index off', () => page.check('input[name="index"][value="off"]'), 6],
  ];
  for (const [name, step, pages] of steps) {
    await step();
    assert.equal(await estimate(), text(pages), name);
  }
  assert.equal((await reportPages('after-changes')).pages, 6);
});
