// Mark record and the one drawing routine, in Chromium with real canvases.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';
import { validMark, makeMark } from '../../src/app/model/marks.js';

const blank = (_req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end('<!doctype html><meta charset="utf-8"><title>t</title><body></body>');
};

let app;
before(async () => {
  app = await openApp({ path: 'blank.html', routes: { '/blank.html': blank } });
  await app.page.evaluate(async () => {
    // @ts-ignore
    window.pdf = await import('./pdf.js');
    // A stand-in drawing surface that records what drawMarks asks of it.
    // @ts-ignore
    window.recorder = () => {
      const calls = [];
      const state = { lineWidth: 1, strokeStyle: '#000', lineJoin: 'miter', lineCap: 'butt' };
      const ctx = new Proxy(state, {
        get(t, k) {
          if (k in t) return t[k];
          return (...args) => calls.push([k, ...args]);
        },
        set(t, k, v) {
          t[k] = v;
          calls.push(['set', k, v]);
          return true;
        },
      });
      return { ctx, calls };
    };
  });
});
after(async () => app?.close());

/** Runs drawMarks on a recorder and returns its calls. */
function record(marks, width, height) {
  return app.page.evaluate(
    ({ marks, width, height }) => {
      // @ts-ignore
      const { ctx, calls } = window.recorder();
      // @ts-ignore
      window.pdf.drawMarks(ctx, marks, width, height);
      return calls;
    },
    { marks, width, height },
  );
}

/** Splits recorded calls into one entry per stroked mark: path calls and the two widths/colours. */
function strokes(calls) {
  const out = [];
  let path = [];
  let sets = [];
  for (const c of calls) {
    if (c[0] === 'beginPath') {
      path = [];
      sets = [];
    } else if (c[0] === 'set') sets.push([c[1], c[2]]);
    else if (c[0] === 'stroke') {
      if (sets.length >= 4) out.push({ path, sets: sets.slice(-4) });
    } else if (['moveTo', 'lineTo', 'ellipse', 'rect'].includes(c[0])) path.push(c);
  }
  return out;
}

const near = (a, b, eps = 1e-9) => Math.abs(a - b) <= eps;

test('validMark accepts exactly the six members with known names and fractions', () => {
  const good = makeMark('arrow', 'red', 0, 0.25, 1, 0.5);
  assert.deepEqual(Object.keys(good), ['type', 'color', 'x1', 'y1', 'x2', 'y2']);
  assert.equal(validMark(good), true);
  assert.equal(validMark({ ...good, type: 'ellipse', color: 'yellow' }), true);
  const bad = [
    ['extra member', { ...good, note: 'x' }],
    ['missing member', { type: 'rect', color: 'red', x1: 0, y1: 0, x2: 1 }],
    ['unknown type', { ...good, type: 'circle' }],
    ['unknown colour', { ...good, color: 'blue' }],
    ['above 1', { ...good, x2: 1.2 }],
    ['below 0', { ...good, y1: -0.01 }],
    ['numeric text', { ...good, x1: '0.5' }],
    ['NaN', { ...good, y2: NaN }],
    ['infinite', { ...good, y2: Infinity }],
    ['array', ['arrow', 'red', 0, 0, 1, 1]],
    ['null', null],
  ];
  for (const [name, m] of bad) assert.equal(validMark(m), false, name);
});

test('stroke width follows the picture size, under-stroke first, then the colour', async () => {
  const cases = [
    // width, height, stroke
    [4000, 3000, 27],
    [100, 50, 0.7],
    [760, 570, 5.13],
  ];
  for (const [w, h, sw] of cases) {
    const s = strokes(await record([makeMark('rect', 'red', 0.1, 0.1, 0.9, 0.9)], w, h));
    assert.equal(s.length, 1);
    const [[, under], [, underColour], [, top], [, topColour]] = s[0].sets;
    assert.ok(near(under, 1.65 * sw), `${w}x${h} under ${under}`);
    assert.ok(near(top, sw), `${w}x${h} stroke ${top}`);
    assert.equal(underColour, 'rgba(23, 28, 34, 0.78)');
    assert.equal(topColour, '#E62728');
  }
  const big = strokes(await record([makeMark('rect', 'yellow', 0, 0, 1, 1)], 4000, 3000))[0];
  assert.ok(near(big.sets[0][1], 44.55));
  assert.equal(big.sets[3][1], '#FFDB15');
});

test('shapes: ellipse box, rectangle either way round, arrow with two open head strokes', async () => {
  const calls = await record(
    [
      makeMark('ellipse', 'red', 0.8, 0.6, 0.2, 0.2),
      makeMark('rect', 'red', 0.8, 0.8, 0.2, 0.2),
      makeMark('arrow', 'red', 0.1, 0.5, 0.9, 0.5),
    ],
    1000,
    500,
  );
  const [ellipse, rect, arrow] = strokes(calls);
  const [name, cx, cy, rx, ry, rot] = ellipse.path[0];
  assert.equal(name, 'ellipse');
  assert.deepEqual([cx, cy, rx, ry, rot].map((v) => Math.round(v * 1e6) / 1e6), [500, 200, 300, 100, 0]);
  assert.deepEqual(rect.path, [['rect', 800, 400, -600, -300]]);
  // Stroke 4.5; head = min(0.48 × 800, 5.4 × 4.5) = 24.3; shaft to the right, head pointing back.
  assert.deepEqual(arrow.path.map((c) => c[0]), ['moveTo', 'lineTo', 'moveTo', 'lineTo', 'moveTo', 'lineTo']);
  assert.deepEqual(arrow.path.slice(0, 2).map((c) => c.slice(1).map(Math.round)), [[100, 250], [900, 250]]);
  for (const [i, a] of [[3, -0.5], [5, 0.5]]) {
    const [, hx, hy] = arrow.path[i];
    assert.ok(near(hx, 900 - 24.3 * Math.cos(a), 1e-6) && near(hy, 250 - 24.3 * Math.sin(a), 1e-6), `head ${a}`);
  }
  assert.ok(!calls.some((c) => c[0] === 'fill' || c[0] === 'closePath'));
});

test('arrow head length: 0.48 of a short arrow, 5.4 strokes on a long one', async () => {
  // A 10000/9 pixel square picture has a stroke of exactly 10 pixels.
  const side = 10000 / 9;
  for (const [length, head] of [[10, 4.8], [1000, 54]]) {
    const [arrow] = strokes(await record([makeMark('arrow', 'red', 0, 0.5, length / side, 0.5)], side, side));
    const [, hx, hy] = arrow.path[3];
    const [, ex, ey] = arrow.path[1];
    assert.ok(near(Math.hypot(ex - hx, ey - hy), head, 1e-6), `length ${length}: ${Math.hypot(ex - hx, ey - hy)}`);
  }
});

test('invalid marks are skipped, the others drawn; unknown colours are red; nothing for empty input', async () => {
  const good = makeMark('rect', 'yellow', 0.1, 0.1, 0.2, 0.2);
  const marks = [
    { ...good, x2: 1.2 },
    { ...good, y1: '0.5' },
    { ...good, x1: null },
    { ...good, type: 'star' },
    null,
    good,
    { ...good, color: 'green' },
  ];
  const s = strokes(await record(marks, 200, 100));
  assert.equal(s.length, 2);
  assert.equal(s[0].sets[3][1], '#FFDB15');
  assert.equal(s[1].sets[3][1], '#E62728');
  for (const [list, w, h] of [[[], 100, 100], [null, 100, 100], [[good], 0, 100], [[good], 100, -1]]) {
    assert.deepEqual(await record(list, w, h), [], `${JSON.stringify(list)} ${w}x${h}`);
  }
});

test('on a real canvas: clip at the picture edge, drawing state restored, colours visible', async () => {
  const r = await app.page.evaluate(() => {
    // @ts-ignore
    const { drawMarks } = window.pdf;
    // The picture covers only the left 1000 × 1000 of a 1100 × 1100 surface, as in the editor.
    const c = document.createElement('canvas');
    c.width = 1100;
    c.height = 1100;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, 1000, 1000);
    ctx.lineWidth = 3;
    ctx.strokeStyle = '#123456';
    ctx.lineCap = 'square';
    drawMarks(ctx, [{ type: 'rect', color: 'red', x1: 0.5, y1: 0.5, x2: 1, y2: 1 }], 1000, 1000);
    const px = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data);
    const state = { lineWidth: ctx.lineWidth, strokeStyle: ctx.strokeStyle, lineCap: ctx.lineCap };
    const inside = px(998, 750); // the inner half of the edge stroke (9 px wide) stays
    const outside = [px(1000, 750), px(1003, 750), px(750, 1002), px(1002, 1002)];
    // No clip left behind: a fill after drawMarks reaches the whole surface.
    ctx.fillStyle = '#00f';
    ctx.fillRect(1050, 1050, 10, 10);
    const afterFill = px(1055, 1055);
    // Yellow on a dark ground: the colour in the middle of the stroke, the dark seam beside it.
    const d = document.createElement('canvas');
    d.width = d.height = 1000;
    const dc = d.getContext('2d');
    dc.fillStyle = '#fff';
    dc.fillRect(0, 0, 1000, 1000);
    drawMarks(dc, [{ type: 'arrow', color: 'yellow', x1: 0.1, y1: 0.2, x2: 0.9, y2: 0.2 }], 1000, 1000);
    const dpx = (x, y) => Array.from(dc.getImageData(x, y, 1, 1).data);
    return { state, inside, outside, afterFill, centre: dpx(300, 200), seam: dpx(300, 200 + 6) };
  });
  assert.deepEqual(r.state, { lineWidth: 3, strokeStyle: '#123456', lineCap: 'square' });
  assert.deepEqual(r.inside.slice(0, 3), [230, 39, 40]);
  for (const p of r.outside) assert.deepEqual(p, [0, 0, 0, 0]);
  assert.deepEqual(r.afterFill, [0, 0, 255, 255]);
  assert.deepEqual(r.centre.slice(0, 3), [255, 219, 21]);
  // Stroke 9, under-stroke 14.85: at 6 px from the centre only the dark under-stroke shows on white.
  assert.ok(r.seam[0] < 90 && r.seam[1] < 90 && r.seam[2] < 90, `seam ${r.seam}`);
});

test('a rectangle drawn from either corner gives the same pixels', async () => {
  const same = await app.page.evaluate(() => {
    // @ts-ignore
    const { drawMarks } = window.pdf;
    const draw = (m) => {
      const c = document.createElement('canvas');
      c.width = 300;
      c.height = 200;
      drawMarks(c.getContext('2d'), [m], 300, 200);
      return c.getContext('2d').getImageData(0, 0, 300, 200).data;
    };
    const a = draw({ type: 'rect', color: 'red', x1: 0.8, y1: 0.8, x2: 0.2, y2: 0.2 });
    const b = draw({ type: 'rect', color: 'red', x1: 0.2, y1: 0.2, x2: 0.8, y2: 0.8 });
    let painted = 0;
    for (let i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) return -1;
      if (i % 4 === 3 && a[i]) painted++;
    }
    return painted;
  });
  assert.ok(same > 0, 'identical and not empty');
});

test('tile overlay: waits for the thumbnail, takes its own pixel size, hides at 1×1 without marks', async () => {
  const r = await app.page.evaluate(async () => {
    // @ts-ignore
    const { drawPreview } = window.pdf;
    const thumb = document.createElement('canvas');
    thumb.width = 380;
    thumb.height = 285;
    const t = thumb.getContext('2d');
    t.fillStyle = '#678';
    t.fillRect(0, 0, 380, 285);
    const url = thumb.toDataURL('image/png');
    // The tile as the photo list builds it: thumbnail and overlay, shown small on screen.
    const tile = document.createElement('li');
    tile.innerHTML =
      '<div class="preview" style="width:160px;height:99px"><img class="thumb" alt="" style="width:100%">' +
      '<canvas class="marks" width="1" height="1" hidden></canvas></div>';
    document.body.append(tile);
    const img = tile.querySelector('img');
    const layer = tile.querySelector('canvas');
    const item = { tile, marks: [{ type: 'ellipse', color: 'red', x1: 0.25, y1: 0.25, x2: 0.75, y2: 0.75 }] };
    layer.width = 7; // no thumbnail decoded yet: the layer is left as it is
    drawPreview(item);
    const before = [layer.width, layer.height, layer.hidden];
    await new Promise((ok) => {
      img.onload = ok;
      img.src = url;
    });
    drawPreview(item);
    const ctx = layer.getContext('2d');
    const drawn = [layer.width, layer.height, layer.hidden, Array.from(ctx.getImageData(95, 142, 1, 1).data)];
    const corner = Array.from(ctx.getImageData(5, 5, 1, 1).data);
    item.marks = [];
    drawPreview(item);
    const cleared = [layer.width, layer.height, layer.hidden];
    item.marks = [{ type: 'rect', color: 'yellow', x1: 0, y1: 0, x2: 0.1, y2: 0.1 }];
    drawPreview(item);
    const again = [layer.width, layer.height, layer.hidden, Array.from(ctx.getImageData(95, 142, 1, 1).data)];
    drawPreview({ tile: null, marks: item.marks }); // a photo without a tile: nothing happens
    return { before, drawn, corner, cleared, again };
  });
  assert.deepEqual(r.before, [7, 1, true]);
  assert.deepEqual(r.drawn.slice(0, 3), [380, 285, false]);
  assert.deepEqual(r.drawn[3].slice(0, 3), [230, 39, 40], 'left edge of the ellipse at x = 95');
  assert.deepEqual(r.corner, [0, 0, 0, 0]);
  assert.deepEqual(r.cleared, [1, 1, true]);
  assert.deepEqual(r.again.slice(0, 3), [380, 285, false]);
  assert.equal(r.again[3][3], 0, 'the old ellipse is gone');
});
