// Benchmark: "Nach Aufnahmezeit sortieren" over a large project in headless Chromium. The photos
// are real JPEGs taken in through the file chooser, in the chooser's order: a half with a capture
// time in their EXIF data, a quarter with one in their names only, a quarter with none. Prints the
// time from the click to the notification (keys read, photos placed, tiles renumbered), for the
// first sort and for a second one after the order was undone. The time of day is read once per
// photo and shared with the tiles' tooltips, which may have read it before the first sort.
//
// Usage: node bench/sort-by-time.mjs [--photos 500]
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { openApp } from '../tests/browser/lib/browser.mjs';
import { makeImage, tempDir } from '../tests/fixtures/images.mjs';

const { values: opt } = parseArgs({ options: { photos: { type: 'string', default: '500' } } });
const count = Number(opt.photos);

const tmp = tempDir('merkalo-bench-sort-');
try {
  const base = makeImage(tmp.dir, { name: 'base.jpg', format: 'jpeg', w: 640, h: 480 }).file;
  const two = (n) => String(n).padStart(2, '0');
  const files = [];
  const tags = [];
  for (let i = 0; i < count; i += 1) {
    // Times scattered over a day, so that the chooser's order is not the capture order.
    const minute = (i * 397) % 1440;
    const clock = `${two(Math.floor(minute / 60))}${two(minute % 60)}${two(i % 60)}`;
    const kind = i % 4;
    const name = kind === 1 ? `IMG_20260501_${clock}.jpg` : `DSC_${String(i).padStart(4, '0')}.jpg`;
    const file = path.join(tmp.dir, name);
    copyFileSync(base, file);
    if (kind === 0 || kind === 2) tags.push(`-DateTimeOriginal=2026:05:01 ${clock.slice(0, 2)}:${clock.slice(2, 4)}:${clock.slice(4)}`, file, '-execute');
    files.push(file);
  }
  const args = path.join(tmp.dir, 'args.txt');
  writeFileSync(args, ['-q', '-overwrite_original', ...tags].join('\n'));
  execFileSync('exiftool', ['-@', args], { stdio: 'ignore' });

  const app = await openApp();
  const { page } = app;
  try {
    const chooser = page.waitForEvent('filechooser');
    await page.click('#add');
    await (await chooser).setFiles(files.map((file) => ({ name: path.basename(file), mimeType: 'image/jpeg', buffer: readFileSync(file) })));
    await page.waitForFunction((n) => document.querySelectorAll('#photo-list > li').length === n &&
      !document.getElementById('busy').open, count, { timeout: 600000 });
    const sortOnce = () => page.evaluate(() => new Promise((resolve) => {
      const text = document.getElementById('notification-text');
      text.textContent = '';
      const start = performance.now();
      const watch = new MutationObserver(() => {
        if (!text.textContent) return;
        watch.disconnect();
        resolve({ ms: performance.now() - start, told: text.textContent });
      });
      watch.observe(text, { childList: true, characterData: true, subtree: true });
      document.getElementById('sort-by-time').click();
    }));
    const first = await sortOnce();
    await page.evaluate(async () => (await import('./app.js')).state.undo());
    const second = await sortOnce();
    console.log(`sort by capture time, ${count} photos (Chromium): first ${first.ms.toFixed(0)} ms, again ${second.ms.toFixed(0)} ms`);
    console.log(`  ${first.told}`);
  } finally {
    await app.close();
  }
} finally {
  tmp.remove();
}
