// Benchmark: one change to a list of 500 photos (and of 10 for comparison), in headless
// Chromium: a move, a removal and a caption keystroke, each from the handler to the end of the
// next frame's rendering on the interface's thread. Tiles carry distinct 760-pixel thumbnails,
// as the project keeps them.
import { openApp } from '../tests/browser/lib/browser.mjs';

const ROUNDS = 15;

/** Loads `count` photos with distinct 760 × 570 JPEG thumbnails and waits for the pictures in view. */
async function load(page, count) {
  await page.evaluate(async (count) => {
    const app = await import('./app.js');
    const canvas = new OffscreenCanvas(760, 570);
    const g = canvas.getContext('2d');
    const items = [];
    for (let i = 0; i < count; i += 1) {
      g.fillStyle = `hsl(${(i * 37) % 360} 55% 50%)`;
      g.fillRect(0, 0, 760, 570);
      g.fillStyle = '#fff';
      g.font = '120px sans-serif';
      g.fillText(String(i), 40, 300);
      const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.8 });
      items.push({ blob, thumb: blob, date: '2024-05-0' + (1 + (i % 9)), caption: `Foto Nummer ${i}`, marks: [] });
    }
    app.replaceProject({ project: '', location: '', date: '', author: '', perPage: 4, quality: 'standard' }, items, null, false);
  }, count);
  // Pictures load lazily: those in view are what the frames draw.
  await page.waitForFunction(() => [...document.querySelectorAll('#photo-list img.thumb')]
    .filter((img) => img.getBoundingClientRect().top < innerHeight).every((img) => img.complete));
}

/** Median and worst of the frames after one change each. */
function measure(page, kind) {
  return page.evaluate(async ({ kind, rounds }) => {
    const { state, move, removePhoto } = await import('./app.js');
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => {
      // A message posted in the frame's callback arrives once its style, layout and paint are done.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    }));
    const times = [];
    for (let r = 0; r < rounds; r += 1) {
      await frame();
      const items = state.photos;
      const t = performance.now();
      if (kind === 'move') move(items[r % 3], items.length - 1 - (r % 5));
      else if (kind === 'remove') removePhoto(items[r % 7]);
      else {
        const field = items[(r * 11) % items.length].tile.querySelector('.caption');
        field.value += 'x';
        field.dispatchEvent(new InputEvent('input', { bubbles: true }));
      }
      times.push((await frame()) - t);
    }
    times.sort((a, b) => a - b);
    return { median: times[times.length >> 1], worst: times[times.length - 1] };
  }, { kind, rounds: ROUNDS });
}

const app = await openApp({ viewport: { width: 1280, height: 800 } });
try {
  for (const count of [10, 500]) {
    for (const kind of ['move', 'remove', 'caption']) {
      await load(app.page, count + ROUNDS);
      const { median, worst } = await measure(app.page, kind);
      console.log(`${kind} with ${count} tiles, handler to the end of the next frame: median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms`);
    }
  }
} finally {
  await app.close();
}
