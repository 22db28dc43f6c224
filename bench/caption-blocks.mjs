// Benchmark: captioning 100 photos from 10 text blocks by keyboard only, against typing the same
// captions, with real key presses in headless Chromium. Both ways move from caption to caption
// with Tab; with the blocks each caption is a few letters of a word, Ctrl+Space, arrows and
// Enter, planned for the fewest keys. Prints the keystrokes and the time of each way, and the time
// at a typist's pace.
//
// Usage: node bench/caption-blocks.mjs [--photos 100] [--pace 3]
//   --pace  keystrokes per second of a typist, for the estimate (3 is about 35 words a minute)
import { parseArgs } from 'node:util';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { loadPhotos } from '../tests/browser/photo-list-fixtures.mjs';
import { matchingBlocks } from '../src/app/model/text-blocks.js';

const { values: opt } = parseArgs({ options: { photos: { type: 'string', default: '100' }, pace: { type: 'string', default: '3' } } });
const PHOTOS = Number(opt.photos);
const PACE = Number(opt.pace);

const BLOCKS = [
  'Riss im Putz, Breite ca. 0,3 mm',
  'Fuge zwischen Fliesen offen',
  'Feuchtigkeit im Mauerwerk, Messung folgt',
  'Abplatzung am Sockel',
  'Silikonfuge gerissen, erneuern',
  'Fensterbank lose',
  'Kratzer im Parkett, ca. 10 cm',
  'Schimmel in der Raumecke',
  'Türzarge beschädigt',
  'Estrich hohl, Fläche ca. 0,5 m²',
];
// Photo i shows the defect of block (3i mod 10): the blocks come in a mixed order.
const captions = Array.from({ length: PHOTOS }, (_, i) => BLOCKS[(3 * i) % BLOCKS.length]);
// Moving on from a caption: "Markieren", remove, the next preview, the next caption.
const NEXT = ['Tab', 'Tab', 'Tab', 'Tab'];

/**
 * The fewest keys that put `block` into an empty caption: the beginning of one of its words
 * (or nothing), Ctrl+Space, Down to it, Enter.
 * @param {string} block
 */
function plan(block) {
  let best = null;
  const starts = [0, ...[...block.matchAll(/[^\p{L}\p{N}][\p{L}\p{N}]/gu)].map((m) => m.index + 1)];
  for (const start of starts) {
    for (let length = 0; start + length <= block.length && length <= 6; length += 1) {
      const typed = block.slice(start, start + length).toLowerCase();
      if (!/^[a-zäöüß]*$/.test(typed)) break;
      const at = matchingBlocks(BLOCKS, typed).indexOf(block);
      if (at < 0) continue;
      const keys = [...typed, 'Control+Space', ...Array(at).fill('ArrowDown'), 'Enter'];
      if (!best || keys.length < best.length) best = keys;
    }
  }
  return /** @type {string[]} */ (best);
}

/**
 * Captions every photo by `keysFor` and gives the keystrokes and the milliseconds it took.
 * @param {import('playwright-core').Page} page
 * @param {(caption: string) => string[]} keysFor
 */
async function caption(page, keysFor) {
  await loadPhotos(page, Array(PHOTOS).fill(''));
  await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#photo-list textarea.caption')).focus());
  let keystrokes = 0;
  const start = performance.now();
  for (const [i, text] of captions.entries()) {
    const keys = [...keysFor(text), ...(i < PHOTOS - 1 ? NEXT : [])];
    // One character is typed (ä, ², as a German keyboard gives them), a named key pressed.
    for (const key of keys) await (key.length === 1 ? page.keyboard.type(key) : page.keyboard.press(key));
    keystrokes += keys.length;
  }
  const ms = performance.now() - start;
  const got = await page.evaluate(async () => (await import('./app.js')).state.photos.map((p) => p.caption));
  if (got.some((c, i) => c !== captions[i])) throw new Error(`captions differ from what was meant: ${JSON.stringify(got.slice(0, 3))} …`);
  return { keystrokes, ms };
}

const app = await openApp();
try {
  await app.page.evaluate((blocks) => localStorage.setItem('MerkaloBilder:textbausteine', JSON.stringify(blocks)), BLOCKS);
  await app.page.reload();
  const typed = await caption(app.page, (text) => [...text]);
  const blocks = await caption(app.page, plan);
  const row = (name, r) => `${name.padEnd(22)} ${String(r.keystrokes).padStart(6)} keys ${(r.ms / 1000).toFixed(1).padStart(7)} s in Chromium ${(r.keystrokes / PACE / 60).toFixed(1).padStart(6)} min at ${PACE} keys/s`;
  console.log(`${PHOTOS} photos, ${BLOCKS.length} text blocks, ${NEXT.length} Tab keys from caption to caption in both ways`);
  console.log(row('typed', typed));
  console.log(row('text blocks', blocks));
  const moving = NEXT.length * (PHOTOS - 1);
  console.log(`of each, ${moving} keys move on; the captions themselves take ${typed.keystrokes - moving} keys typed, ${blocks.keystrokes - moving} from the blocks`);
  console.log(`text blocks need ${(100 * blocks.keystrokes / typed.keystrokes).toFixed(0)} % of the keystrokes of typing`);
  for (const block of BLOCKS) console.log(`  ${plan(block).join(' ').padEnd(40)} ${block}`);
} finally {
  await app.close();
}
