// The report's structure, progress, failures and the release of every bitmap and surface, with
// small images made in the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { openReportPage, tempDir, runStatus } from './report-fixtures.mjs';

let dir;
let app;
before(async () => {
  dir = await tempDir();
  app = await openReportPage(dir);
  await app.page.evaluate(() => {
    /** A small PNG or JPEG made here, one colour. */
    // @ts-ignore
    window.madeImage = async (w, h, colour, type = 'image/png') => {
      const c = new OffscreenCanvas(w, h);
      const ctx = c.getContext('2d');
      ctx.fillStyle = colour;
      ctx.fillRect(0, 0, w, h);
      return c.convertToBlob({ type });
    };
    /**
     * Watches bitmaps and surfaces while `fn` runs: how many decoded bitmaps were open at most,
     * how many were open when a JPEG was encoded, how many image objects the sink had seen when
     * each photo was decoded, and whether every bitmap was closed and every surface released.
     */
    // @ts-ignore
    window.watch = async (fn, seen) => {
      const RealCanvas = OffscreenCanvas;
      const realBitmap = createImageBitmap;
      const realTransfer = RealCanvas.prototype.transferToImageBitmap;
      const realEncode = RealCanvas.prototype.convertToBlob;
      const surfaces = [];
      const bitmaps = [];
      let open = 0;
      let most = 0;
      const openAtEncode = [];
      const imagesAtDecode = [];
      const track = (b) => {
        open++;
        most = Math.max(most, open);
        bitmaps.push(b);
        const close = b.close.bind(b);
        let closed = false;
        b.close = () => {
          if (!closed) open--;
          closed = true;
          close();
        };
        // @ts-ignore
        b.isClosed = () => closed;
        return b;
      };
      // @ts-ignore
      globalThis.OffscreenCanvas = class extends RealCanvas {
        constructor(w, h) {
          super(w, h);
          surfaces.push(this);
        }
      };
      // @ts-ignore
      globalThis.createImageBitmap = async (...args) => {
        if (args[0] instanceof Blob && args[0].size > 100) imagesAtDecode.push(seen());
        return track(await realBitmap(...args));
      };
      RealCanvas.prototype.transferToImageBitmap = function () {
        return track(realTransfer.call(this));
      };
      RealCanvas.prototype.convertToBlob = function (options) {
        if (options?.type === 'image/jpeg' && options.quality) openAtEncode.push(open);
        return realEncode.call(this, options);
      };
      let error = null;
      try {
        await fn();
      } catch (e) {
        error = e.message;
      } finally {
        globalThis.OffscreenCanvas = RealCanvas;
        globalThis.createImageBitmap = realBitmap;
        RealCanvas.prototype.transferToImageBitmap = realTransfer;
        RealCanvas.prototype.convertToBlob = realEncode;
      }
      return {
        error,
        most,
        openAtEncode,
        imagesAtDecode,
        // @ts-ignore
        unclosed: bitmaps.filter((b) => !b.isClosed()).length,
        unreleased: surfaces.filter((s) => s.width !== 0 || s.height !== 0).map((s) => `${s.width}x${s.height}`),
        surfaces: surfaces.length,
      };
    };
  });
});
after(async () => {
  await app?.close();
  await rm(dir, { recursive: true, force: true });
});

/** Objects of a PDF in file order, with their numbers and texts (stream data left out). */
function objects(pdf) {
  const text = pdf.toString('latin1');
  const out = [];
  const re = /(?:^|\n)(\d+) 0 obj\n/g;
  let m;
  while ((m = re.exec(text))) {
    const start = m.index + m[0].length;
    const end = text.indexOf('\nendobj\n', start);
    let body = text.slice(start, end);
    const s = body.indexOf('\nstream\n');
    if (s >= 0) body = body.slice(0, s);
    out.push({ number: +m[1], offset: m.index + (m[0].startsWith('\n') ? 1 : 0), body });
    re.lastIndex = end;
  }
  return out;
}

test('object order, the shared logo, page objects, page tree, catalog and trailer', async () => {
  const r = await app.page.evaluate(async () => {
    // @ts-ignore
    const logo = await window.madeImage(640, 160, '#1f3a5f');
    const photos = [];
    // @ts-ignore
    for (let i = 0; i < 5; i++) photos.push({ blob: await window.madeImage(40 + i, 30, '#886644'), caption: `Foto ${i}`, date: '', marks: [] });
    const chunks = [];
    // @ts-ignore
    const length = await window.pdf.createPDF({ project: 'P', logo, photos, perPage: 4 }, (b) => { chunks.push(b); });
    await fetch('/out?name=order.pdf', { method: 'POST', body: new Blob(chunks) });
    return length;
  });
  const pdf = await readFile(path.join(dir, 'order.pdf'));
  assert.equal(pdf.length, r);
  assert.equal(pdf.subarray(0, 19).toString('hex'), '255044462d312e360a25c3a2c3a3c38fc3930a');
  const objs = objects(pdf);
  assert.deepEqual(objs.map((o) => o.number), [1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 4, 15]);
  const body = Object.fromEntries(objs.map((o) => [o.number, o.body]));
  assert.match(body[1], /^<<  \/Length \d+ >>$/);
  assert.equal(body[2], '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 1 0 R >>');
  assert.equal(body[3], '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding /ToUnicode 1 0 R >>');
  assert.match(body[5], /^<< \/Type \/XObject \/Subtype \/Image \/Width 640 \/Height 160 \/ColorSpace \/DeviceRGB \/BitsPerComponent 8 \/Filter \/DCTDecode \/Length \d+ >>$/);
  assert.match(body[6], /\/Width 40 \/Height 30 /);
  assert.equal(
    body[11],
    '<< /Type /Page /Parent 4 0 R /MediaBox [0 0 595.276 841.89]\n' +
      '/Resources << /Font << /R 2 0 R /B 3 0 R >> /XObject << /I5 5 0 R /I6 6 0 R /I7 7 0 R /I8 8 0 R /I9 9 0 R >> >>\n' +
      '/Contents 10 0 R >>',
  );
  assert.equal(
    body[14],
    '<< /Type /Page /Parent 4 0 R /MediaBox [0 0 595.276 841.89]\n' +
      '/Resources << /Font << /R 2 0 R /B 3 0 R >> /XObject << /I5 5 0 R /I12 12 0 R >> >>\n' +
      '/Contents 13 0 R >>',
  );
  assert.equal(body[4], '<< /Type /Pages /Count 2 /Kids [11 0 R 14 0 R] >>');
  assert.equal(body[15], '<< /Type /Catalog /Lang (de-DE) /Pages 4 0 R >>');
  const tail = pdf.toString('latin1');
  assert.match(tail, /trailer\n<< \/Size 16 \/Root 15 0 R >>\nstartxref\n\d+\n%%EOF\n$/);
  // The logo is drawn on both pages from its one object; each page draws its own photos.
  const streams = tail.split('stream\n').slice(1);
  const content = streams.filter((s) => s.startsWith('0.878') || s.includes(' Do Q'));
  assert.equal(content.length, 2);
  assert.equal((content[0].match(/\/I5 Do Q/g) ?? []).length, 1);
  assert.equal((content[1].match(/\/I5 Do Q/g) ?? []).length, 1);
  assert.match(content[1], /\/I12 Do Q/);
  assert.ok(!/Filter/.test(body[1]) && !/Filter/.test(body[10]), 'CMap and contents unfiltered');
  assert.ok(!tail.includes('/Info') && !tail.includes('/Metadata'));
  const qpdf = await runStatus('qpdf', ['--check', path.join(dir, 'order.pdf')]);
  assert.equal(qpdf.code, 0, qpdf.stdout);
});

test('progress: before each photo with its index, once with n before the closing objects', async () => {
  const r = await app.page.evaluate(async () => {
    const photos = [];
    // @ts-ignore
    for (let i = 0; i < 5; i++) photos.push({ blob: await window.madeImage(20, 20, '#345'), caption: '', date: '', marks: [] });
    const chunks = [];
    let sent = 0;
    const calls = [];
    // @ts-ignore
    await window.pdf.createPDF({ photos, perPage: 2 }, (b) => { chunks.push(b); sent += b.length; }, (i, n) => calls.push([i, n, sent]));
    await fetch('/out?name=progress.pdf', { method: 'POST', body: new Blob(chunks) });
    // Without a callback nothing is reported and nothing fails.
    // @ts-ignore
    await window.pdf.createPDF({ photos: photos.slice(0, 1) }, () => {});
    return calls;
  });
  assert.deepEqual(r.map(([i, n]) => [i, n]), [[0, 5], [1, 5], [2, 5], [3, 5], [4, 5], [5, 5]]);
  const objs = objects(await readFile(path.join(dir, 'progress.pdf')));
  const images = objs.filter((o) => o.body.includes('/Subtype /Image'));
  const pageTree = objs.find((o) => o.number === 4);
  const pages = objs.filter((o) => o.body.startsWith('<< /Type /Page '));
  for (let i = 0; i < 5; i++) {
    assert.ok(r[i][2] <= images[i].offset, `progress ${i} before its image`);
    if (i > 0) assert.ok(r[i][2] > images[i - 1].offset, `progress ${i} after the image before`);
  }
  assert.ok(r[5][2] > pages.at(-1).offset && r[5][2] <= pageTree.offset, 'i = n after the last page, before the tree');
});

test('every photo decoded only after the one before was written; bitmaps closed before encoding', async () => {
  const r = await app.page.evaluate(async () => {
    // @ts-ignore
    const photos = [await window.madeImage(300, 200, '#a33'), await window.madeImage(200, 300, '#3a3', 'image/jpeg'), await window.madeImage(120, 80, '#33a', 'image/webp')]
      .map((blob) => ({ blob, caption: 'x', date: '', marks: [{ type: 'arrow', color: 'red', x1: 0, y1: 0, x2: 1, y2: 1 }] }));
    let images = 0;
    // @ts-ignore
    return window.watch(
      // @ts-ignore
      () => window.pdf.createPDF({ photos, logo: photos[0].blob, perPage: 4 }, (b) => {
        if (new TextDecoder('latin1').decode(b.subarray(0, 40)).includes('/Subtype /Image')) images++;
      }),
      () => images,
    );
  });
  assert.equal(r.error, null);
  assert.equal(r.most, 1, 'one decoded bitmap at a time');
  assert.deepEqual(r.openAtEncode, [0, 0, 0, 0], 'closed before marks and encoding');
  assert.deepEqual(r.imagesAtDecode, [0, 1, 2, 3], 'logo, then each photo after the previous one was written');
  assert.equal(r.unclosed, 0);
  assert.deepEqual(r.unreleased, []);
});

test('failures end the report with their message and release everything', async () => {
  const cases = await app.page.evaluate(async () => {
    // @ts-ignore
    const { createPDF } = window.pdf;
    // @ts-ignore
    const good = { blob: await window.madeImage(64, 48, '#777'), caption: '', date: '', marks: [] };
    const broken = { blob: new Blob([new Uint8Array(200).fill(7)], { type: 'image/png' }), caption: '', date: '', marks: [] };
    const results = {};
    const attempt = async (name, fn, patch = () => () => {}) => {
      const undo = patch();
      try {
        // @ts-ignore
        results[name] = await window.watch(fn, () => 0);
      } finally {
        undo();
      }
    };
    const sink = () => {};
    await attempt('no photos', () => createPDF({ photos: [] }, sink));
    await attempt('not a list', () => createPDF({ photos: 'x' }, sink));
    await attempt('no input', () => createPDF(undefined, sink));
    let calls = 0;
    let xref = false;
    await attempt('sink fails on its third call', () =>
      createPDF({ photos: [good] }, async (b) => {
        if (++calls === 3) throw new Error('Datenträger voll');
        if (new TextDecoder().decode(b).includes('xref')) xref = true;
      }),
    );
    results['sink fails on its third call'].calls = calls;
    results['sink fails on its third call'].xref = xref;
    await attempt('damaged photo after a good one', () => createPDF({ photos: [good, broken] }, sink));
    const proto = OffscreenCanvas.prototype;
    const encode = proto.convertToBlob;
    await attempt('encoder gives PNG', () => createPDF({ photos: [good] }, sink), () => {
      proto.convertToBlob = function (o) {
        return encode.call(this, o?.type === 'image/jpeg' ? { type: 'image/png' } : o);
      };
      return () => (proto.convertToBlob = encode);
    });
    await attempt('encoder gives nothing', () => createPDF({ photos: [good] }, sink), () => {
      proto.convertToBlob = function (o) {
        return o?.type === 'image/jpeg' && o.quality ? Promise.resolve(null) : encode.call(this, o);
      };
      return () => (proto.convertToBlob = encode);
    });
    const context = proto.getContext;
    await attempt('no surface', () => createPDF({ photos: [good] }, sink), () => {
      // @ts-ignore
      proto.getContext = function (kind, o) {
        return o?.alpha === false ? null : context.call(this, kind, o);
      };
      return () => (proto.getContext = context);
    });
    return results;
  });
  const expect = {
    'no photos': 'Bitte fügen Sie zuerst Fotos hinzu.',
    'not a list': 'Bitte fügen Sie zuerst Fotos hinzu.',
    'no input': 'Bitte fügen Sie zuerst Fotos hinzu.',
    'sink fails on its third call': 'Datenträger voll',
    'encoder gives PNG': 'JPEG-Ausgabe nicht verfügbar.',
    'encoder gives nothing': 'JPEG-Ausgabe nicht verfügbar.',
    'no surface': 'Das Bild konnte nicht verarbeitet werden.',
  };
  for (const [name, r] of Object.entries(cases)) {
    if (name in expect) assert.equal(r.error, expect[name], name);
    else assert.ok(r.error, `${name} fails`);
    assert.equal(r.unclosed, 0, `${name}: bitmaps closed`);
    assert.deepEqual(r.unreleased, [], `${name}: surfaces released`);
  }
  assert.equal(cases['sink fails on its third call'].calls, 3, 'nothing written after the failure');
  assert.equal(cases['sink fails on its third call'].xref, false);
  assert.ok(cases['no surface'].surfaces > 0);
});
