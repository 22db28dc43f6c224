import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  sheet, header, photoGrid, footer, photoNumber, number,
  ink, blue, muted, amber, line, mat, bodyWidth,
} from '../../src/app/formats/pdf/layout.js';
import { typography } from '../../src/app/formats/pdf/typography.js';
import { displayDate } from '../../src/app/model/labels.js';
import { extra } from '../../src/app/formats/pdf/text.js';

const typo = typography();
const H = 841.89;

/** Reads a page's commands back into layout coordinates (y from the top). */
function parse(commands) {
  return commands.map((c) => {
    let m = /^BT \/(R|B) (\S+) Tf (\S+ \S+ \S+) rg (\S+) (\S+) Td <([0-9a-f]*)> Tj ET$/.exec(c);
    if (m) {
      const text = m[6].match(/../g).map((h) => {
        const b = parseInt(h, 16);
        return b >= 0x80 && b <= 0x9f ? extra[b - 0x80] : String.fromCharCode(b);
      }).join('');
      return { kind: 'text', bold: m[1] === 'B', size: Number(m[2]), colour: m[3], x: Number(m[4]), y: H - Number(m[5]), text };
    }
    m = /^(\S+ \S+ \S+) rg (\S+) (\S+) (\S+) (\S+) re f$/.exec(c);
    if (m) {
      const h = Number(m[5]);
      return { kind: 'box', colour: m[1], x: Number(m[2]), y: H - Number(m[3]) - h, w: Number(m[4]), h };
    }
    m = /^q (\S+) 0 0 (\S+) (\S+) (\S+) cm \/I(\d+) Do Q$/.exec(c);
    if (m) {
      const h = Number(m[2]);
      return { kind: 'picture', w: Number(m[1]), h, x: Number(m[3]), y: H - Number(m[4]) - h, id: Number(m[5]) };
    }
    throw new Error(`unknown command: ${c}`);
  });
}

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 0.0011, `${what}: ${actual} vs ${expected}`);
const texts = (items) => items.filter((i) => i.kind === 'text');
const find = (items, text) => {
  const hit = items.find((i) => i.kind === 'text' && i.text === text);
  assert.ok(hit, `text ${JSON.stringify(text)}`);
  return hit;
};

function drawHeader(fields, logo) {
  const page = sheet(typo);
  const top = header(page, fields, logo);
  return { top, items: parse(page.commands), page };
}

test('number form', async (t) => {
  const cases = [
    [0, '0'], [-0, '0'], [-0.0004, '0'], [1e-7, '0'], [100, '100'], [0.5, '0.5'],
    [12.3456, '12.346'], [361.26768, '361.268'], [1.0625, '1.063'], [-1.0625, '-1.063'],
    [-2.5, '-2.5'], [123456789.5, '123456789.5'], [63.85000000000001, '63.85'], [781.8899999999999, '781.89'],
  ];
  for (const [value, expected] of cases) {
    await t.test(`${value}`, () => assert.equal(number(value), expected));
  }
});

test('displayDate and photoNumber', async (t) => {
  const dates = [
    ['2026-12-14', '14.12.2026'], ['2026-12-14T08:30:00', '14.12.2026'], [' 2026-01-02 ', '02.01.2026'],
    ['', ''], [undefined, ''], ['14.12.2026', '14.12.2026'], ['2026-1-4', '2026-1-4'],
    ['\uff12\uff10\uff12\uff16-12-14', '\uff12\uff10\uff12\uff16-12-14'], ['Sommer  2026', 'Sommer 2026'],
  ];
  for (const [value, expected] of dates) await t.test(`date ${JSON.stringify(value)}`, () => assert.equal(displayDate(value), expected));
  for (const [n, expected] of [[1, 'Foto 01'], [9, 'Foto 09'], [10, 'Foto 10'], [99, 'Foto 99'], [100, 'Foto 100'], [500, 'Foto 500']]) {
    await t.test(`number ${n}`, () => assert.equal(photoNumber(n), expected));
  }
});

test('header with a one-line title', async (t) => {
  for (const [name, project, over, title] of [
    ['without project name', '', 'DOKUMENTATION', 'Merkalobilder'],
    ['with project name', '  Wohnhaus  Müller ', 'MERKALOBILDER', 'Wohnhaus Müller'],
  ]) {
    await t.test(name, () => {
      const { top, items } = drawHeader({ project, location: '', date: '', author: '' });
      near(top, 127.15, 'photo area');
      assert.deepEqual(items[0], { kind: 'box', colour: amber, x: 32, y: 31, w: 16, h: 3.5 });
      assert.deepEqual(items[1], { kind: 'text', bold: true, size: 9.5, colour: blue, x: 55, y: 36, text: over });
      const t1 = items[2];
      assert.deepEqual([t1.text, t1.bold, t1.size, t1.colour, t1.x], [title, true, 21, ink, 32]);
      near(t1.y, 63.85, 'title baseline');
      for (const [label, x] of [['ORT', 32], ['BEARBEITER', 278], ['DATUM', 475]]) {
        const l = find(items, label);
        assert.deepEqual([l.x, l.size, l.bold, l.colour], [x, 7.8, true, muted]);
        near(l.y, 85.15, `${label} label`);
      }
      const dashes = texts(items).filter((i) => i.text === '\u2013');
      assert.deepEqual(dashes.map((d) => d.x), [32, 278, 475], 'empty values show an en dash');
      for (const d of dashes) { near(d.y, 100.15, 'value'); assert.deepEqual([d.size, d.bold, d.colour], [10.5, false, ink]); }
      const rule = items.at(-1);
      assert.deepEqual([rule.kind, rule.colour, rule.x, rule.w, rule.h], ['box', line, 32, bodyWidth, 0.9]);
      near(rule.y, 112.15, 'rule');
    });
  }
});

test('field values and a long author', () => {
  const author = 'Dipl.-Ing. Maximilian Mustermann-Schönberger, Sachverständiger für Schäden an Gebäuden';
  const { top, items } = drawHeader({ project: 'X', location: 'Köln', date: '2026-12-14', author });
  const lines = texts(items).filter((i) => i.x === 278 && !i.bold);
  assert.ok(lines.length >= 3);
  assert.equal(lines.map((l) => l.text).join(' '), author);
  lines.forEach((l, i) => { near(l.y, 100.15 + 13 * i, 'author line'); assert.ok(typo.width(l.text, 10.5) <= 0.98 * 180); });
  near(find(items, 'Köln').y, 100.15, 'location stays in the first line');
  near(find(items, '14.12.2026').y, 100.15, 'date');
  const extraRows = 13 * (lines.length - 1);
  near(items.at(-1).y, 112.15 + extraRows, 'rule moves down');
  near(top, 127.15 + extraRows, 'photo area moves down for all columns');
});

test('title size and lines', async (t) => {
  const cases = [
    // name, logo, size, baselines, photo area top
    ['three lines at 20, two at 19', 'WOHNANLAGE MÜHLENWEG BAUABSCHNITT NORD GEBÄUDE WEST TREPPENHAUS DACHGESCHOSS OST', false, 19, [62.15, 84], 146.7],
    ['still three lines at 15', 'W'.repeat(90), false, 15, [58.75, 76, 93.25], 154.75],
    ['one line without logo', 'WOHNANLAGE MÜHLENWEG BAUABSCHNITT', false, 21, [63.85], 127.15],
    ['two lines with logo', 'WOHNANLAGE MÜHLENWEG BAUABSCHNITT', true, 21, [63.85, 88], 151.3],
  ];
  for (const [name, project, withLogo, size, baselines, top] of cases) {
    await t.test(name, () => {
      const logo = withLogo ? { id: 5, w: 640, h: 160 } : null;
      const limit = withLogo ? 413.276 : 531.276;
      if (size < 21 && size > 15) assert.equal(typo.wrap(project, limit, size + 1, { bold: true }).length, 3, 'premise');
      const r = drawHeader({ project }, logo);
      const title = texts(r.items).filter((i) => i.size === size && i.bold && i.colour === ink);
      assert.equal(title.length, baselines.length);
      title.forEach((l, i) => { near(l.y, baselines[i], `line ${i}`); assert.ok(typo.width(l.text, size, true) <= 0.98 * limit); });
      assert.equal(title.map((l) => l.text).join(project.includes(' ') ? ' ' : ''), project);
      near(r.top, top, 'photo area');
    });
  }
});

test('logo cell: no mat, right edge, centred vertically', async (t) => {
  for (const [name, image, expected] of [
    ['wide logo 640 × 160', { id: 5, w: 640, h: 160 }, { x: 459.276, y: 34, w: 104, h: 26 }],
    ['tall logo 100 × 200', { id: 5, w: 100, h: 200 }, { x: 542.276, y: 26, w: 21, h: 42 }],
  ]) {
    await t.test(name, () => {
      const { items } = drawHeader({ project: 'A' }, image);
      assert.equal(items.filter((i) => i.kind === 'box' && i.colour === mat).length, 0);
      assert.deepEqual(items.filter((i) => i.kind === 'picture'), [{ kind: 'picture', id: 5, ...expected }]);
    });
  }
});

const longCaption = 'Feuchtigkeitsschaden an der nördlichen Außenwand im Erdgeschoss, deutlich sichtbare Ausblühungen und abgeplatzter Putz unterhalb des Fensters, Ursache vermutlich defekte Regenrinne';

function grid(photos, top, perPage, before = 0) {
  const page = sheet(typo);
  photoGrid(page, photos, before, top, perPage);
  return parse(page.commands);
}
const photo = (caption = '', date = '', w = 4000, h = 3000, id = 6) => ({ image: { id, w, h }, caption, date });

test('two per page: positions, separator, fitting', () => {
  const top = 127.15;
  const rowHeight = (772 - top - 18) / 2;
  const items = grid([photo('Riss', '2026-12-14', 4000, 3000, 6), photo('', '', 3000, 4000, 7)], top, 2);
  const sep = items[0];
  assert.deepEqual([sep.kind, sep.colour, sep.x, sep.w, sep.h], ['box', line, 32, bodyWidth, 0.6]);
  near(sep.y, top + rowHeight + 9, 'separator');
  const mats = items.filter((i) => i.kind === 'box' && i.colour === mat);
  assert.equal(mats.length, 2);
  mats.forEach((m, i) => { near(m.x, 32, 'x'); near(m.y, top + i * (rowHeight + 18), 'y'); near(m.w, 361.26768, 'w'); near(m.h, rowHeight, 'h'); });
  const [landscape, portrait] = items.filter((i) => i.kind === 'picture');
  near(landscape.w, 361.26768, 'landscape fills the width');
  near(landscape.y - top, (rowHeight - landscape.h) / 2, 'landscape centred vertically');
  near(portrait.h, rowHeight, 'portrait fills the height');
  near(portrait.x - 32, (361.26768 - portrait.w) / 2, 'portrait centred horizontally');
  const y1 = top + rowHeight + 18;
  for (const [text, x, y, size, bold, colour] of [
    ['Foto 01', 411.26768, top + 15, 15, true, blue], ['14.12.2026', 411.26768, top + 33, 9.5, false, muted],
    ['Riss', 411.26768, top + 69, 11.5, false, ink],
    ['Foto 02', 411.26768, y1 + 15, 15, true, blue], ['ohne Aufnahmedatum', 411.26768, y1 + 33, 9.5, false, muted],
  ]) {
    const i = find(items, text);
    near(i.x, x, `${text} x`); near(i.y, y, `${text} y`);
    assert.deepEqual([i.size, i.bold, i.colour], [size, bold, colour], text);
  }
  const bars = items.filter((i) => i.kind === 'box' && i.colour === amber);
  assert.deepEqual(bars.map((b) => [b.w, b.h]), [[22, 2.5], [22, 2.5]]);
  near(bars[1].y, y1 + 47, 'amber bar');
  assert.equal(texts(items).length, 5, 'an empty caption adds no text');
  assert.equal(grid([photo('a')], top, 2).filter((i) => i.kind === 'box' && i.colour === line).length, 0, 'one photo: no separator');
});

test('two per page: caption size search and shortening', async (t) => {
  const cases = [
    // top of the photo area, expected size, expected line count, shortened
    ['room enough at 11.5', 127.15, 11.5, 8, false],
    ['smaller at 10.5', 400, 10.5, 7, false],
    ['smaller at 8', 500, 8, 5, false],
    ['down to 6.5 and cut to one line', 600, 6.5, 1, true],
  ];
  for (const [name, top, size, count, cut] of cases) {
    await t.test(name, () => {
      const rowHeight = (772 - top - 18) / 2;
      const caption = texts(grid([photo(longCaption)], top, 2)).filter((i) => i.colour === ink);
      assert.equal(caption.length, count);
      caption.forEach((l, j) => {
        assert.equal(l.size, size);
        near(l.y, top + 69 + j * 1.35 * size, `line ${j}`);
        assert.ok(typo.width(l.text, size) <= 0.98 * 152.00832, l.text);
      });
      assert.equal(caption.at(-1).text.endsWith('\u2026'), cut);
      if (!cut) {
        assert.ok(count * 1.35 * size <= rowHeight - 60);
        assert.equal(caption.map((l) => l.text).join(' '), longCaption);
      }
    });
  }
  await t.test('an exact fit is a fit: 17 lines of 13.5 pt in a room of 229.5 pt stay at 10 pt, uncut', () => {
    // 175 is the top of the photo area below a two-line title at 20 pt and three field rows.
    const caption = Array(17).fill('WWWWWWWW').join(' ');
    assert.equal(typo.wrap(caption, 152.00832, 10.5).length, 17, 'premise: no fit at 10.5');
    const lines = texts(grid([photo(caption)], 175, 2)).filter((i) => i.colour === ink);
    assert.deepEqual([lines.length, lines[0].size], [17, 10]);
    assert.equal(lines.map((l) => l.text).join(' '), caption);
  });
  await t.test('180 characters without spaces break between characters and fit', () => {
    const word = 'Aufnahme_'.repeat(20);
    const caption = texts(grid([photo(word)], 127.15, 2)).filter((i) => i.colour === ink);
    assert.equal(caption.map((l) => l.text).join(''), word);
    for (const l of caption) assert.ok(typo.width(l.text, l.size) <= 0.98 * 152.00832);
  });
});

test('four per page: pairs share size, leading and picture height', async (t) => {
  const cases = [
    // top, expected size, line counts (left, right), shortened
    ['short captions at 10.5', 127.15, 10.5, [1, 1], false, 'Riss'],
    ['long caption stays 10.5', 400, 10.5, [4, 1], false, longCaption],
    ['long caption at 9', 500, 9, [4, 1], false, longCaption],
    ['still too small at 7.5: cut to two lines', 600, 7.5, [2, 1], true, longCaption],
  ];
  for (const [name, top, size, counts, cut, caption] of cases) {
    await t.test(name, () => {
      const rowHeight = (772 - top - 18) / 2;
      const leading = 1.24 * size;
      const items = grid([photo(caption, '', 4000, 3000, 6), photo('Ecke', '2026-12-14', 3000, 4000, 7)], top, 4);
      const height = rowHeight - 28 - leading * Math.max(2, ...counts);
      const mats = items.filter((i) => i.kind === 'box' && i.colour === mat);
      assert.deepEqual(mats.map((m) => m.x), [32, 306.638]);
      for (const m of mats) { near(m.y, top, 'cell top'); near(m.h, height, 'shared picture height'); near(m.w, 256.638, 'column'); }
      if (!cut) assert.ok(height >= 0.42 * rowHeight || size === 7.5);
      const baseline = top + height + 18;
      for (const [c, x] of [[0, 32], [1, 306.638]]) {
        const marker = items.filter((i) => i.kind === 'box' && i.colour === amber)[c];
        assert.deepEqual([marker.x, marker.w, marker.h], [x, 3, 8]);
        near(marker.y, baseline - 7.5, 'marker');
        const label = find(items, photoNumber(c + 1));
        near(label.x, x + 9, 'label x'); near(label.y, baseline, 'label y');
        assert.deepEqual([label.size, label.bold, label.colour], [10.5, true, blue]);
        const date = find(items, c ? '14.12.2026' : 'ohne Aufnahmedatum');
        near(date.x + typo.width(date.text, 9.5), x + 256.638, 'date right-aligned');
        near(date.y, baseline, 'date y');
        const lines = texts(items).filter((i) => i.colour === ink && i.x === x);
        assert.equal(lines.length, counts[c]);
        lines.forEach((l, j) => {
          assert.equal(l.size, size);
          near(l.y, baseline + 16 + j * leading, `caption ${c} line ${j}`);
          assert.ok(typo.width(l.text, size) <= 0.98 * 256.638);
        });
        if (c === 0) assert.equal(lines.at(-1).text.endsWith('\u2026'), cut);
      }
    });
  }
});

test('four per page: three photos, a single photo in the last row, numbering', () => {
  const top = 127.15;
  const rowHeight = (772 - top - 18) / 2;
  const items = grid([photo(longCaption), photo('b'), photo('c')], top, 4, 4);
  const sep = items[0];
  assert.deepEqual([sep.colour, sep.h], [line, 0.6]);
  near(sep.y, top + rowHeight + 9, 'separator');
  assert.deepEqual(texts(items).filter((i) => i.colour === blue).map((i) => i.text), ['Foto 05', 'Foto 06', 'Foto 07']);
  const mats = items.filter((i) => i.kind === 'box' && i.colour === mat);
  assert.deepEqual(mats.map((m) => m.x), [32, 306.638, 32]);
  near(mats[2].y, top + rowHeight + 18, 'second row');
  near(mats[2].h, rowHeight - 28 - 1.24 * 10.5 * 2, 'its own caption alone decides the height');
  assert.ok(mats[0].h < mats[2].h);
  assert.equal(grid([photo('a'), photo('b')], top, 4).filter((i) => i.colour === line).length, 0, 'two photos: no separator');
});

test('footer', async (t) => {
  for (const [pageNumber, pageCount, photos, left, right] of [
    [1, 1, 1, 'Merkalobilder \u00b7 1 Foto', 'Seite 1 von 1'],
    [2, 3, 5, 'Merkalobilder \u00b7 5 Fotos', 'Seite 2 von 3'],
    [1, 1, 0, 'Merkalobilder \u00b7 0 Fotos', 'Seite 1 von 1'],
  ]) {
    await t.test(right + ', ' + left, () => {
      const page = sheet(typo);
      footer(page, pageNumber, pageCount, photos);
      const [rule, bar, l, r] = parse(page.commands);
      assert.deepEqual(rule, { kind: 'box', colour: line, x: 32, y: 790, w: bodyWidth, h: 0.8 });
      assert.deepEqual(bar, { kind: 'box', colour: amber, x: 32, y: 789.5, w: 25, h: 1.8 });
      assert.deepEqual([l.text, l.x, l.size, l.bold, l.colour], [left, 32, 9, false, muted]);
      near(l.y, 808, 'footer text');
      assert.deepEqual([r.text, r.size, r.bold, r.colour], [right, 9, true, blue]);
      near(r.x + typo.width(right, 9, true), 563.276, 'page number ends at the margin');
    });
  }
});

test('empty text and cells without area add nothing', () => {
  const page = sheet(typo);
  page.text(' \t ', { x: 10, y: 10, size: 9 });
  page.text(undefined, { x: 10, y: 10, size: 9 });
  page.picture({ id: 1, w: 10, h: 10 }, { x: 0, y: 0, w: 0, h: 10 });
  page.picture({ id: 1, w: 10, h: 10 }, { x: 0, y: 0, w: 10, h: -1 });
  assert.deepEqual(page.commands, []);
});
