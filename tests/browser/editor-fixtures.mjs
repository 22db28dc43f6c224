// Shared steps of the marking editor tests: photos made in the page, opening the editor with a
// real click, and mouse drags given in fractions of the picture.
import assert from 'node:assert/strict';

/**
 * Replaces the project with photos made in the page through the real intake (`makePhoto`).
 * Each picture is dark blue with a lighter quarter at its top left, so that the upright
 * orientation shows. `sizes` are [width, height]; `marks` optional per photo.
 */
export async function loadPictures(page, sizes, marks = []) {
  await page.evaluate(async ({ sizes, marks }) => {
    const app = await import('./app.js');
    const items = [];
    for (const [i, [w, h]] of sizes.entries()) {
      const canvas = new OffscreenCanvas(w, h);
      const g = canvas.getContext('2d');
      g.fillStyle = '#203050';
      g.fillRect(0, 0, w, h);
      g.fillStyle = '#c0d0e0';
      g.fillRect(0, 0, w / 2, h / 2);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      items.push(await app.makePhoto(blob, { caption: `Foto ${i + 1}`, date: '', marks: marks[i] ?? [] }));
    }
    app.replaceProject(
      { project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' },
      items, null, { isExample: false },
    );
  }, { sizes, marks });
}

/** Puts files (Base64) through the real intake, as the picker would. */
export async function addFiles(page, files) {
  await page.evaluate(async (files) => {
    const app = await import('./app.js');
    const items = [];
    for (const f of files) {
      const bytes = Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0));
      items.push(await app.makePhoto(new Blob([bytes], { type: f.type })));
    }
    app.replaceProject(
      { project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' },
      items, null, { isExample: false },
    );
  }, files);
}

/** Clicks "Markieren" on tile `index` (0-based) and waits for the dialog. */
export async function openOn(page, index = 0) {
  await page.locator('#photo-list > li').nth(index).locator('button.mark').click();
  await page.waitForFunction(() => document.getElementById('editor').open && !document.getElementById('busy').open);
}

/** Where the canvas is shown on screen. */
export async function canvasBox(page) {
  const box = await page.locator('#drawing').boundingBox();
  assert.ok(box && box.width > 0 && box.height > 0, 'the canvas is shown');
  return box;
}

/** Screen position of a point given in fractions of the picture. */
export async function at(page, x, y) {
  const box = await canvasBox(page);
  return [box.x + x * box.width, box.y + y * box.height];
}

/** A real mouse drag from one fraction point to another (points may lie outside 0 to 1). */
export async function drag(page, from, to, { steps = 6 } = {}) {
  const a = await at(page, ...from);
  const b = await at(page, ...to);
  await page.mouse.move(...a);
  await page.mouse.down();
  await page.mouse.move(...b, { steps });
  await page.mouse.up();
}

/** The editor's visible state and the project's view of photo `index`. */
export async function look(page, index = 0) {
  return page.evaluate(async (index) => {
    const app = await import('./app.js');
    const item = app.state.photos[index];
    const canvas = document.getElementById('drawing');
    const overlay = item?.tile?.querySelector('canvas.marks');
    return {
      open: document.getElementById('editor').open,
      title: document.getElementById('heading-editor').textContent,
      count: document.getElementById('mark-count').textContent,
      undoDisabled: document.getElementById('undo').disabled,
      canvas: [canvas.width, canvas.height],
      working: app.editorState.marks.map((m) => ({ ...m })),
      drawing: app.editorState.start !== null,
      base: app.editorState.base ? [app.editorState.base.width, app.editorState.base.height] : null,
      marks: item ? item.marks.map((m) => ({ ...m })) : null,
      dirty: app.state.dirty,
      overlay: overlay ? { hidden: overlay.hidden, size: [overlay.width, overlay.height] } : null,
    };
  }, index);
}

/** Clears `dirty`, so that a test sees what the editor changed. */
export async function clean(page) {
  await page.evaluate(async () => {
    (await import('./app.js')).state.markSaved();
  });
}

/** Asserts a mark's type, colour and points within `eps`. */
export function assertMark(mark, [type, color, x1, y1, x2, y2], eps = 0.004) {
  assert.equal(mark.type, type);
  assert.equal(mark.color, color);
  assert.deepEqual(Object.keys(mark), ['type', 'color', 'x1', 'y1', 'x2', 'y2']);
  for (const [k, want] of Object.entries({ x1, y1, x2, y2 })) {
    assert.ok(Math.abs(mark[k] - want) <= eps, `${k} = ${mark[k]}, expected about ${want}`);
  }
}
