// Project files in the real interface: real JPEG, PNG and WebP photos written and read back,
// version 1 files, and failed reads that leave the open project exactly as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openProjectFilePage } from './lib/project-file-page.mjs';

const app = /** @type {any} */ ({});

before(async () => {
  Object.assign(app, await openProjectFilePage([['logo', ['-size', '120x40', 'xc:orange'], 'logo.png']]));
  await app.page.evaluate(() => {
    pf.logo = pf.blob('logo', 'image/png');
    /** What of the open project a failed read must not touch. */
    pf.snapshot = async () => {
      const { state, header } = await import('./app.js');
      return {
        photos: state.photos.slice(),
        tiles: state.photos.map((p) => p.tile),
        captions: state.photos.map((p) => p.caption),
        logo: state.logo,
        dirty: state.dirty,
        demo: state.demo,
        header: JSON.stringify(header()),
        listed: document.querySelectorAll('#photo-list > li').length,
        perPage: document.querySelector('input[name="per-page"]:checked').value,
      };
    };
  });
});

after(async () => {
  if (!app.close) return;
  assert.deepEqual(app.errors, []);
  await app.close();
});

/** Fills the form and the project with three real photos, a logo, captions and marks. */
async function buildProject(page) {
  await page.evaluate(async () => {
    const app = await import('./app.js');
    const mark = (type, color, x1, y1, x2, y2) => ({ type, color, x1, y1, x2, y2 });
    const described = [
      [pf.jpeg, { caption: 'Riss in der Außenwand, Südseite\nÄußerst dringend', date: '2026-03-01', marks: [mark('arrow', 'red', 0.1, 0.2, 0.9, 0.8), mark('ellipse', 'yellow', 0.5, 0.5, 0.25, 0.75)] }],
      [pf.png, { caption: 'Tür zum Keller – „alt“', date: '', marks: [] }],
      [pf.webp, { caption: '', date: '1999-12-31', marks: [mark('rect', 'red', 0.8, 0.8, 0.2, 0.2)] }],
    ];
    const photos = [];
    for (const [blob, d] of described) photos.push(await app.makePhoto(blob, d));
    const logo = await app.parseLogo(pf.logo, { embedded: true });
    app.replaceProject(
      { project: 'Wohnhaus Bergstraße', location: 'Köln, Ölgasse 3', date: '2026-12-14', author: 'Jörg Müller', perPage: 2, quality: 'high', cover: false, index: false },
      photos,
      logo,
      { isExample: false },
    );
  });
}

test('a project with JPEG, PNG and WebP photos, logo, umlauts and marks reads back unchanged', async () => {
  const { page } = app;
  await buildProject(page);
  const result = await page.evaluate(async () => {
    const app = await import('./app.js');
    const before = app.state.photos;
    const file = await pf.saved();
    const steps = [];
    const read = await app.readProject(file, (...args) => steps.push(args));
    const same = [];
    for (const [i, p] of read.photos.entries()) {
      same.push({
        type: p.blob.type,
        bytes: JSON.stringify(await pf.bytes(p.blob)) === JSON.stringify(await pf.bytes(before[i].blob)),
        caption: p.caption,
        date: p.date,
        marks: p.marks,
        thumb: p.thumb instanceof Blob && p.thumb.size > 0,
        tile: p.tile ?? null,
      });
    }
    return {
      data: read.data,
      same,
      logoBytes: JSON.stringify(await pf.bytes(read.logo.blob)) === JSON.stringify(await pf.bytes(app.state.logo.blob)),
      logoSrc: read.logo.src === app.state.logo.src,
      untouched: app.state.photos === before,
      steps,
    };
  });
  assert.deepEqual(result.data, { project: 'Wohnhaus Bergstraße', location: 'Köln, Ölgasse 3', date: '2026-12-14', author: 'Jörg Müller', perPage: 2, quality: 'high', cover: false, index: false, plans: [] });
  assert.deepEqual(result.same.map((p) => [p.type, p.bytes, p.thumb, p.tile]), [
    ['image/jpeg', true, true, null],
    ['image/png', true, true, null],
    ['image/webp', true, true, null],
  ]);
  assert.deepEqual(result.same.map((p) => [p.caption, p.date]), [
    ['Riss in der Außenwand, Südseite\nÄußerst dringend', '2026-03-01'],
    ['Tür zum Keller – „alt“', ''],
    ['', '1999-12-31'],
  ]);
  assert.deepEqual(result.same[0].marks, [
    { type: 'arrow', color: 'red', x1: 0.1, y1: 0.2, x2: 0.9, y2: 0.8 },
    { type: 'ellipse', color: 'yellow', x1: 0.5, y1: 0.5, x2: 0.25, y2: 0.75 },
  ]);
  assert.deepEqual(result.same[2].marks, [{ type: 'rect', color: 'red', x1: 0.8, y1: 0.8, x2: 0.2, y2: 0.2 }]);
  assert.equal(result.logoBytes, true);
  assert.equal(result.logoSrc, true);
  assert.equal(result.untouched, true, 'reading alone changes nothing');
  assert.deepEqual(result.steps, [0, 1, 2].map((i) => ['Projekt öffnen …', i, 3]));
});

test('loadProject swaps the read project in, with its data, options and logo', async () => {
  const { page } = app;
  await buildProject(page);
  const shown = await page.evaluate(async () => {
    const app = await import('./app.js');
    const file = await pf.saved();
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, [], null, { isExample: false });
    { const m = app; const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
    await app.loadProject(file);
    return {
      captions: app.state.photos.map((p) => p.caption),
      listed: document.querySelectorAll('#photo-list > li').length,
      header: app.header(),
      perPage: document.querySelector('input[name="per-page"]:checked').value,
      quality: document.getElementById('quality').value,
      logo: app.state.logo?.blob.type,
      dirty: app.state.dirty,
      demo: app.state.demo,
    };
  });
  assert.equal(shown.captions.length, 3);
  assert.equal(shown.listed, 3);
  assert.deepEqual(shown.header, { project: 'Wohnhaus Bergstraße', location: 'Köln, Ölgasse 3', date: '2026-12-14', author: 'Jörg Müller' });
  assert.equal(shown.perPage, '2');
  assert.equal(shown.quality, 'high');
  assert.equal(shown.logo, 'image/png');
  assert.equal(shown.dirty, false);
  assert.equal(shown.demo, false);
});

test('a version 1 file with data URLs is opened', async () => {
  const { page } = app;
  const result = await page.evaluate(async () => {
    const app = await import('./app.js');
    const url = (name, type) => `data:${type};base64,${pf.b64[name]}`;
    const v1 = {
      format: 'MerkaloBilder', version: 1, project: 'Altbau', location: 'Bonn', date: '2024-02-29', author: 'Änne',
      logo: url('logo', 'image/png'), perPage: 4, quality: 'compact',
      photos: [
        { src: url('jpeg', 'image/jpeg'), caption: 'Schäden', date: '2024-01-02', marks: [{ type: 'arrow', color: 'yellow', x1: 0, y1: 0, x2: 1, y2: 1 }] },
        { src: url('webp', 'image/webp'), caption: '', date: '', marks: [] },
      ],
    };
    const read = await app.readProject(new File([JSON.stringify(v1)], 'alt.json', { type: 'application/json' }), () => {});
    return {
      data: read.data,
      types: read.photos.map((p) => p.blob.type),
      same: JSON.stringify(await pf.bytes(read.photos[0].blob)) === JSON.stringify(await pf.bytes(pf.jpeg)),
      caption: read.photos[0].caption,
      marks: read.photos[0].marks,
      logoSrc: read.logo.src === v1.logo,
      logoType: read.logo.blob.type,
    };
  });
  assert.deepEqual(result.data, { project: 'Altbau', location: 'Bonn', date: '2024-02-29', author: 'Änne', perPage: 4, quality: 'compact', cover: false, index: false, plans: [] });
  assert.deepEqual(result.types, ['image/jpeg', 'image/webp']);
  assert.equal(result.same, true);
  assert.equal(result.caption, 'Schäden');
  assert.deepEqual(result.marks, [{ type: 'arrow', color: 'yellow', x1: 0, y1: 0, x2: 1, y2: 1 }]);
  assert.equal(result.logoSrc, true);
  assert.equal(result.logoType, 'image/png');
});

test('a file that fails anywhere leaves the open project as it was', async () => {
  const { page } = app;
  await buildProject(page);
  const outcomes = await page.evaluate(async () => {
    const app = await import('./app.js');
    const good = new Uint8Array(await (await pf.saved()).arrayBuffer());
    const L = new DataView(good.buffer).getUint32(16, true);
    const manifest = JSON.parse(new TextDecoder().decode(good.subarray(20, 20 + L)));
    const parts = good.subarray(20 + L, good.length - 16);
    /** The same parts under another description. */
    const rebuilt = (m, body = parts) => {
      const text = new TextEncoder().encode(JSON.stringify(m));
      const head = new Uint8Array(20);
      head.set(app.PROJECT_HEAD);
      new DataView(head.buffer).setUint32(16, text.length, true);
      return new File([head, text, body, app.PROJECT_END], 'x.merkalobilder');
    };
    // Photo 3 (WebP) declared as PNG: the first two are prepared before the third fails.
    const wrongType = structuredClone(manifest);
    wrongType.photos[2].type = 'image/png';
    // Photo 2's bytes garbled behind a valid signature.
    const garbled = parts.slice();
    const second = manifest.logo.size + manifest.photos[0].size;
    garbled.fill(0x41, second + 40, second + manifest.photos[1].size);
    const v1gif = { ...manifest, version: 1, logo: null, photos: [{ src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', caption: '', date: '', marks: [] }] };
    // A file cut at byte `cut` once its first `before` reads are done; what is gone comes back as
    // zeros of the asked length, as WebKitGTK gives a file cut short while it is read.
    const cutWhileRead = (cut, before) => {
      let reads = 0;
      return {
        size: good.length,
        slice: (a, b) => ({
          arrayBuffer: async () => {
            const out = new Uint8Array(Math.min(b, good.length) - a);
            out.set(good.subarray(a, ++reads > before ? Math.max(a, Math.min(b, cut)) : b));
            return out.buffer;
          },
        }),
      };
    };
    // Reads: head, manifest, end marker, logo, then the photos.
    const inSecond = 20 + L + second + Math.floor(manifest.photos[1].size / 2);
    const cases = [
      ['wrong embedded type', rebuilt(wrongType)],
      ['undecodable photo', rebuilt(manifest, garbled)],
      ['logo of the wrong type', rebuilt({ ...manifest, logo: { ...manifest.logo, type: 'image/jpeg' } })],
      ['truncated', new File([good.subarray(0, good.length - 1)], 'x')],
      ['end marker missing', new File([good.subarray(0, good.length - 16), new Uint8Array(16)], 'x')],
      ['bad manifest JSON', new File([good.subarray(0, 20), '{"format"!', good.subarray(30)], 'x')],
      ['invalid mark', rebuilt({ ...manifest, photos: manifest.photos.map((p, i) => (i === 2 ? { ...p, marks: [{ ...p.marks[0], color: 'green' }] } : p)) })],
      ['version 1 with a GIF', new File([JSON.stringify(v1gif)], 'x.json')],
      ['not a project', new File(['Hallo Welt'], 'x.txt')],
      ['cut short while its photos are read', cutWhileRead(inSecond, 4)],
      ['cut short after its photos were read', cutWhileRead(good.length - 1, 7)],
    ];
    { const m = app; const was = m.state.options.perPage; m.state.setOptions({ perPage: 6 - was }); m.state.setOptions({ perPage: was }); }
    const before = await pf.snapshot();
    const results = [];
    for (const [name, file] of cases) {
      const message = await app.loadProject(file).then(() => 'opened', (e) => e.message);
      const now = await pf.snapshot();
      const unchanged =
        now.photos.length === before.photos.length &&
        now.photos.every((p, i) => p === before.photos[i] && p.tile === before.tiles[i] && p.tile?.isConnected && p.caption === before.captions[i]) &&
        now.logo === before.logo && now.dirty === true && now.demo === before.demo &&
        now.header === before.header && now.listed === before.listed && now.perPage === before.perPage;
      results.push([name, message, unchanged]);
    }
    return results;
  });
  assert.deepEqual(outcomes, [
    ['wrong embedded type', 'Das eingebettete Bild hat ein falsches Dateiformat.', true],
    ['undecodable photo', 'Bild beschädigt oder nicht lesbar.', true],
    ['logo of the wrong type', 'Das eingebettete Bild hat ein falsches Dateiformat.', true],
    ['truncated', 'Die Projektdatei ist unvollständig oder beschädigt.', true],
    ['end marker missing', 'Die Projektdatei ist unvollständig oder beschädigt.', true],
    ['bad manifest JSON', 'Die Projektbeschreibung ist beschädigt.', true],
    ['invalid mark', 'Keine gültige MerkaloBilder-Projektdatei.', true],
    ['version 1 with a GIF', 'Keine gültige MerkaloBilder-Projektdatei.', true],
    ['not a project', 'Die Datei ist keine lesbare MerkaloBilder-Projektdatei.', true],
    ['cut short while its photos are read', 'Die Projektdatei lässt sich nicht mehr lesen.', true],
    ['cut short after its photos were read', 'Die Projektdatei lässt sich nicht mehr lesen.', true],
  ]);
});

test('saving checks the project data, the date field and the captions first', async () => {
  const { page } = app;
  await buildProject(page);
  const messages = await page.evaluate(async () => {
    const app = await import('./app.js');
    const attempt = () => { try { app.prepareProject(); return 'ok'; } catch (e) { return e.message; } };
    const out = { valid: attempt() };
    app.state.setField('author', 'Klingel\u0007');
    out.author = attempt();
    try { app.readHeader(); } catch (e) { out.readHeader = e.message; }
    app.state.setField('author', 'Jörg Müller');
    app.state.photos[1].caption = 'Glocke\u0007';
    out.caption = attempt();
    app.state.photos[1].caption = 'Tür';
    return out;
  });
  assert.deepEqual(messages, {
    valid: 'ok',
    author: 'Bitte prüfen Sie die Projektdaten und das Datum.',
    readHeader: 'Bitte prüfen Sie die Projektdaten und das Datum.',
    caption: 'Foto 2: Die Bildunterschrift ist zu lang oder enthält ein Steuerzeichen.',
  });

  // A date typed only partly leaves the field empty but invalid.
  await page.locator('#date').focus();
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Tab');
  const partial = await page.evaluate(async () => {
    const app = await import('./app.js');
    const input = document.getElementById('date');
    let message = 'ok';
    try { app.readHeader(); } catch (e) { message = e.message; }
    return { value: input.value, badInput: input.validity.badInput, message };
  });
  assert.deepEqual(partial, { value: '', badInput: true, message: 'Bitte prüfen Sie die Projektdaten und das Datum.' });
});

test('version 3: saved, opened and saved again the same; without new marks or turns the version 2 fixture', async () => {
  const { page } = app;
  const fixture = (await readFile(new URL('../fixtures/files/project-v2.merkalobilder', import.meta.url))).toString('base64');
  const outcome = await page.evaluate(async (fixture) => {
    const app = await import('./app.js');
    const bytes = async (file) => Array.from(new Uint8Array(await file.arrayBuffer()));
    const v2 = Uint8Array.from(atob(fixture), (c) => c.charCodeAt(0));
    await app.loadProject(new File([v2], 'v2.merkalobilder'));
    const again = await bytes(await pf.saved());
    const sameV2 = again.length === v2.length && again.every((b, i) => b === v2[i]);

    const marks = [
      { type: 'number', color: 'red', x1: 0.2, y1: 0.3, x2: 0.4, y2: 0.5 },
      { type: 'label', color: 'yellow', x1: 0.1, y1: 0.1, x2: 0.1, y2: 0.1, text: 'Öl – Maß 3 €' },
      { type: 'freehand', color: 'red', points: [0, 0, 0.25, 0.5, 1, 1] },
      { type: 'redact', x1: 0.5, y1: 0.5, x2: 0.9, y2: 0.7 },
    ];
    const photos = [
      await app.makePhoto(pf.jpeg, { caption: 'Riss', date: '', marks, turn: 1 }),
      await app.makePhoto(pf.png, { caption: '', date: '', marks: [], turn: 3 }),
    ];
    app.replaceProject({ project: 'Halle', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, photos, null, { isExample: false });
    const first = await pf.saved();
    const firstBytes = await bytes(first);
    await app.loadProject(first);
    const second = await bytes(await pf.saved());
    const L = new DataView(new Uint8Array(firstBytes).buffer).getUint32(16, true);
    const manifest = JSON.parse(new TextDecoder().decode(new Uint8Array(firstBytes).subarray(20, 20 + L)));
    return {
      sameV2,
      version: manifest.version,
      turns: app.state.photos.map((p) => p.turn),
      sameV3: second.length === firstBytes.length && second.every((b, i) => b === firstBytes[i]),
    };
  }, fixture);
  assert.deepEqual(outcome, { sameV2: true, version: 3, turns: [1, 3], sameV3: true });

  const refused = await page.evaluate(async () => {
    const app = await import('./app.js');
    const good = new Uint8Array(await (await pf.saved()).arrayBuffer());
    const L = new DataView(good.buffer).getUint32(16, true);
    const manifest = JSON.parse(new TextDecoder().decode(good.subarray(20, 20 + L)));
    const parts = good.subarray(20 + L, good.length - 16);
    const rebuilt = (change) => {
      const m = structuredClone(manifest);
      change(m.photos[0], m);
      const text = new TextEncoder().encode(JSON.stringify(m));
      const head = new Uint8Array(20);
      head.set(app.PROJECT_HEAD);
      new DataView(head.buffer).setUint32(16, text.length, true);
      return new File([head, text, parts, app.PROJECT_END], 'x.merkalobilder');
    };
    const cases = [
      ['an eighth photo member', (p) => { p.file = 'Foto'; }],
      ['a name with a line break', (p) => { p.name = 'IMG\n1.jpg'; }],
      ['a cover of "ja"', (_p, m) => { m.cover = 'ja'; }],
      ['turn 4', (p) => { p.turn = 4; }],
      ['a label of 61 characters', (p) => { p.marks[1].text = 'ä'.repeat(61); }],
      ['1001 freehand numbers', (p) => { p.marks[2].points = Array(1001).fill(0.5); }],
      ['an unknown kind', (p) => { p.marks[0].type = 'stern'; }],
    ];
    const before = await pf.snapshot();
    const results = [];
    for (const [name, change] of cases) {
      const message = await app.loadProject(rebuilt(change)).then(() => 'opened', (e) => e.message);
      const now = await pf.snapshot();
      const unchanged = now.photos.length === before.photos.length &&
        now.photos.every((p, i) => p === before.photos[i] && p.tile === before.tiles[i]) && now.header === before.header;
      results.push([name, message, unchanged]);
    }
    return results;
  });
  for (const [name, message, unchanged] of refused) {
    assert.equal(message, 'Keine gültige MerkaloBilder-Projektdatei.', name);
    assert.equal(unchanged, true, name);
  }
});
