// The window frame: the entry page under its policy, the icons, and the size rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { openApp, uiDir } from './lib/browser.mjs';
import { loadPhotos } from './photo-list-fixtures.mjs';

const POLICY =
  "default-src 'none'; font-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; " +
  "connect-src ipc: ipc://localhost; base-uri 'none'; form-action 'none'; object-src 'none'";

test('the entry page declares the policy and has no inline scripts or styles', async () => {
  const html = await readFile(path.join(uiDir, 'index.html'), 'utf8');
  const meta = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  assert.ok(meta, 'policy meta tag');
  assert.equal(meta[1], POLICY);
  assert.doesNotMatch(html, /<style/i);
  assert.doesNotMatch(html, /\sstyle=/i);
  assert.doesNotMatch(html, /\son[a-z]+=/i, 'no inline event handlers');
  for (const script of html.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/gi)) {
    assert.match(script[0], /\ssrc="/, 'scripts load from files');
    assert.equal(script[1].trim(), '');
  }
});

test('start, fonts, dialogs, theme and notification cause no policy violation', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    await page.addInitScript(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (e) => {
        window.violations.push(`${e.violatedDirective} ${e.blockedURI}`);
      });
    });
    await page.reload();
    await page.evaluate(() => document.fonts.ready);
    const fonts = await page.evaluate(() =>
      [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')),
    );
    assert.deepEqual(fonts.sort(), ['Bricolage Grotesque', 'Inter']);
    await page.getByRole('button', { name: 'Über MerkaloBilder' }).click();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Dunkles Design' }).click();
    await page.evaluate(async () => {
      const m = await import('./app.js');
      m.notify('Foto 1 entfernt.', { undo: () => {} });
      { const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
      m.askToReplace();
    });
    await page.keyboard.press('Escape');
    await page.evaluate(async () => {
      const m = await import('./app.js');
      let release;
      const done = m.run('Fotos hinzufügen …', () => new Promise((r) => (release = r)));
      m.progress('Fotos hinzufügen …', 1, 3);
      release();
      await done;
    });
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('every control that names an icon shows exactly that one icon, drawn as specified', async () => {
  const app = await openApp();
  const { page } = app;
  try {
    // Switching the theme twice replaces the theme button's icon rather than adding one.
    await page.locator('#theme').click();
    await page.locator('#theme').click();
    const icons = await page.evaluate(async () => {
      const { ICONS } = await import('./app.js');
      return [...document.querySelectorAll('[data-icon]')].map((el) => {
        const svgs = el.querySelectorAll(':scope > svg');
        const svg = svgs[0];
        return {
          name: el.dataset.icon,
          count: svgs.length,
          first: el.firstElementChild === svg,
          right: svg?.querySelector('path').getAttribute('d') === ICONS[el.dataset.icon],
          width: svg?.getAttribute('stroke-width'),
          fill: svg?.getAttribute('fill'),
          hidden: svg?.getAttribute('aria-hidden'),
        };
      });
    });
    assert.ok(icons.length >= 20);
    for (const i of icons) {
      assert.deepEqual(
        i,
        { name: i.name, count: 1, first: true, right: true, width: i.name === 'grip' ? '3.2' : '1.9', fill: 'none', hidden: 'true' },
        i.name,
      );
    }
  } finally {
    await app.close();
  }
});

test('side panel, page margin, control height and top bar follow the window size', async (t) => {
  const cases = [
    { width: 1600, height: 900, side: 338, margin: 37, control: 39, topbar: 67 },
    { width: 1180, height: 780, side: 283, margin: 27, control: 39, topbar: 67 },
    { width: 1161, height: 746, side: 280, margin: 27, control: 39, topbar: 67 },
    { width: 1160, height: 745, side: 264, margin: 20, control: 35, topbar: 57 },
    { width: 850, height: 631, side: 264, margin: 20, control: 35, topbar: 57 },
    { width: 849, height: 630, side: 238, margin: 16, control: 32, topbar: 57 },
  ];
  const app = await openApp();
  try {
    for (const c of cases) {
      await t.test(`${c.width} × ${c.height}`, async () => {
        await app.page.setViewportSize({ width: c.width, height: c.height });
        const got = await app.page.evaluate(() => {
          const box = (sel) => document.querySelector(sel).getBoundingClientRect();
          return {
            side: Math.round(box('.side').width),
            margin: Math.round(box('.app-icon').left),
            control: Math.round(box('#project').height),
            topbar: Math.round(box('.topbar').height),
          };
        });
        assert.deepEqual(got, { side: c.side, margin: c.margin, control: c.control, topbar: c.topbar });
      });
    }
  } finally {
    await app.close();
  }
});

test('"PDF erstellen" is whole in view at every size the host allows, without scrolling the side panel', async (t) => {
  // From the host's smallest window (900 × 600) up; `fits`: the project data need no scrolling.
  const cases = [
    { width: 900, height: 600, fits: false },
    { width: 1180, height: 630, fits: false },
    { width: 1000, height: 700, fits: false },
    { width: 1180, height: 745, fits: true },
    { width: 1180, height: 780, fits: true },
    { width: 1180, height: 841, fits: true },
    { width: 1600, height: 1000, fits: true },
  ];
  const app = await openApp();
  try {
    await loadPhotos(app.page, ['Foto 1']);
    // With a logo the project data are at their tallest.
    await app.page.evaluate(async () => {
      const { state } = await import('./app.js');
      const c = new OffscreenCanvas(320, 80);
      c.getContext('2d').fillRect(0, 0, 320, 80);
      const blob = await c.convertToBlob({ type: 'image/png' });
      state.setLogo({ blob, src: URL.createObjectURL(blob) });
    });
    for (const c of cases) {
      await t.test(`${c.width} × ${c.height}`, async () => {
        await app.page.setViewportSize({ width: c.width, height: c.height });
        const got = await app.page.evaluate(() => {
          const side = /** @type {HTMLElement} */ (document.querySelector('.side'));
          const data = /** @type {HTMLElement} */ (document.querySelector('.side > .project-data'));
          const button = document.getElementById('pdf');
          const b = button.getBoundingClientRect();
          const panel = side.getBoundingClientRect();
          const hit = (x, y) => button.contains(document.elementFromPoint(x, y));
          const logo = document.getElementById('logo-row').getBoundingClientRect();
          return {
            inView: b.top >= panel.top && b.bottom <= Math.min(panel.bottom, innerHeight) && b.height >= 45,
            uncovered: hit(b.left + 2, b.top + 2) && hit(b.right - 2, b.bottom - 2),
            sideScrolls: side.scrollHeight > side.clientHeight || side.scrollWidth > side.clientWidth,
            dataFits: data.scrollHeight <= data.clientHeight && logo.bottom <= data.getBoundingClientRect().bottom,
          };
        });
        assert.deepEqual(got, { inView: true, uncovered: true, sideScrolls: false, dataFits: c.fits });
      });
    }
    // A field scrolled to inside the project data: the panel itself stays.
    await app.page.setViewportSize({ width: 900, height: 600 });
    await app.page.focus('#author');
    assert.deepEqual(await app.page.evaluate(() => {
      const data = document.querySelector('.side > .project-data').getBoundingClientRect();
      const field = document.getElementById('author').getBoundingClientRect();
      return [document.querySelector('.side').scrollTop, field.top >= data.top && field.bottom <= data.bottom];
    }), [0, true]);
  } finally {
    await app.close();
  }
});

test('a window at most 700 px wide shows one column in the stated order', async () => {
  const app = await openApp({ viewport: { width: 680, height: 900 } });
  try {
    const boxes = await app.page.evaluate(() => {
      const box = (sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return { top: Math.round(r.top), left: Math.round(r.left), bottom: Math.round(r.bottom), width: Math.round(r.width) };
      };
      return {
        brand: box('.brand'),
        neu: box('#new'),
        speichern: box('#save'),
        undo: box('#project-undo'),
        theme: box('#theme'),
        about: box('#about'),
        project: box('#project'),
        location: box('#location'),
        logo: box('#choose-logo'),
        workspace: box('#workspace'),
        output: box('.output'),
      };
    });
    assert.ok(boxes.neu.top >= boxes.brand.bottom, 'project buttons on a row of their own');
    assert.ok(boxes.speichern.left - boxes.neu.left > 300, 'spread across the row');
    assert.ok(boxes.undo.top < boxes.brand.bottom && boxes.undo.left > boxes.brand.left + boxes.brand.width,
      'the history buttons beside the name');
    assert.equal(boxes.about.top, boxes.undo.top, 'on one row with the settings');
    assert.ok(boxes.undo.left < boxes.theme.left && boxes.about.left + boxes.about.width <= 680, 'inside the window');
    assert.equal(boxes.project.top, boxes.location.top, 'project data in two columns');
    assert.ok(boxes.logo.width > boxes.project.width * 1.8, 'logo across both columns');
    assert.ok(boxes.project.bottom < boxes.workspace.top && boxes.workspace.bottom <= boxes.output.top);
  } finally {
    await app.close();
  }
});

test('each column fills the window below the top bar and scrolls its own content; one column grows with it', async (t) => {
  const cases = [
    { width: 1180, height: 780, columns: 2 },
    { width: 900, height: 600, columns: 2 },
    { width: 680, height: 700, columns: 1 },
  ];
  const app = await openApp();
  try {
    await loadPhotos(app.page, Array.from({ length: 16 }, (_, i) => `Foto ${i + 1}`));
    for (const c of cases) {
      await t.test(`${c.width} × ${c.height}`, async () => {
        await app.page.setViewportSize({ width: c.width, height: c.height });
        const got = await app.page.evaluate(() => {
          const el = (sel) => /** @type {HTMLElement} */ (document.querySelector(sel));
          const box = (sel) => el(sel).getBoundingClientRect();
          return {
            top: Math.round(box('.topbar').bottom),
            side: { top: Math.round(box('.side').top), bottom: Math.round(box('.side').bottom) },
            workspace: { top: Math.round(box('#workspace').top), bottom: Math.round(box('#workspace').bottom) },
            listBottom: Math.round(box('#photo-list').bottom),
            scrolls: el('#workspace').scrollHeight > el('#workspace').clientHeight,
            sideScrollsToOutput: el('.side').scrollHeight >= el('.output').offsetTop,
            page: document.documentElement.scrollHeight,
          };
        });
        if (c.columns === 2) {
          for (const column of [got.side, got.workspace]) assert.deepEqual(column, { top: got.top, bottom: c.height });
          assert.ok(got.scrolls, 'the workspace scrolls the photos it cannot show');
          assert.ok(got.sideScrollsToOutput, 'the side panel reaches "PDF-Ausgabe"');
          assert.equal(got.page, c.height, 'the window itself does not scroll');
        } else {
          // The page scrolls: the workspace is as tall as the photos in it.
          assert.ok(got.workspace.bottom >= got.listBottom, 'the workspace holds all photos');
          assert.ok(got.page > c.height);
        }
      });
    }
  } finally {
    await app.close();
  }
});
