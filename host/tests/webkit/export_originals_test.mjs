// The production executable exports its photos through the real GTK folder dialog: two photos
// handed over on the command line, "Originalfotos exportieren …" clicked in the page (reached
// through WebKit's remote inspector, inspected_page.mjs), the dialog answered with xdotool as a user types a folder.
// In that folder one name is taken already: that file stays untouched, the photo gets " (2)",
// every file is the photo's bytes exactly, and `sha256sum -c SHA256SUMS` passes.
// usage: node --experimental-websocket export_originals_test.mjs path/to/merkalobilder
//        (needs DISPLAY and a session bus)
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { inspectPage } from './inspected_page.mjs';

const exe = process.argv[2];
const home = mkdtempSync(path.join(tmpdir(), 'merkalo-export-'));
let host = null;

function fail(why) {
  console.log(`FAIL: ${why}`);
  host?.kill();
  rmSync(home, { recursive: true, force: true });
  process.exit(1);
}

/** Polls `check` until it gives a value other than undefined/false, at most `seconds`. */
async function until(seconds, what, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined && value !== false) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {any} */ (server.address());
      server.close(() => resolve(port));
    });
  });
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
const windowsNamed = (name) => {
  try {
    return xdotool('search', '--onlyvisible', '--name', name).split('\n').filter(Boolean);
  } catch {
    return [];
  }
};
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Fixtures: two photos, and the folder where one of their names is taken.
const photos = path.join(home, 'fotos');
const out = path.join(home, 'Export Ordner');
mkdirSync(photos);
mkdirSync(out);
execFileSync('convert', ['-size', '64x48', 'xc:#30a050', `PNG:${photos}/eins.png`]);
execFileSync('convert', ['-size', '64x48', 'gradient:#d04020-#2040d0', `JPEG:${photos}/zwei.jpg`]);
writeFileSync(path.join(out, 'eins.png'), 'schon da');
for (const d of ['data', 'cache', 'config']) mkdirSync(path.join(home, d));

const port = await freePort();
host = spawn(exe, [path.join(photos, 'eins.png'), path.join(photos, 'zwei.jpg')], {
  // A sanitizer's report reaches the test's log.
  stdio: ['ignore', 'ignore', 'inherit'],
  env: {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    GTK_USE_PORTAL: '0',
    WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
  },
});
host.on('exit', (code) => code !== 0 && code !== null && fail(`the program ended with status ${code}`));

const evaluate = await inspectPage(port).catch((error) => fail(error.message));
const button = "document.getElementById('export-originals')";
await until(120, 'the two photos', () => evaluate(`document.getElementById('photo-count').textContent === '2' && !${button}.disabled`));
const title = 'Originalfotos exportieren';

// The folder typed into the chooser's location, as a user does: the path with a slash at its end,
// then Enter chooses it. Enter again while the dialog stays (a chooser still loading), the path
// typed again after a longer while.
async function answerDialog() {
  const dialog = await until(60, 'the folder dialog', () => windowsNamed(`^${title}$`)[0]);
  let turns = 0;
  await until(120, 'the chosen folder', () => {
    if (windowsNamed(`^${title}$`).length === 0) return true;
    try {
      if (turns % 100 === 0) {
        // Ctrl+L opens the location field; Delete takes away what the chooser's completion may
        // have put after the typed path.
        xdotool('windowfocus', '--sync', dialog, 'key', 'ctrl+l');
        xdotool('type', '--delay', '20', `${out}/`);
        xdotool('key', 'Delete');
      }
      if (turns % 20 === 10) xdotool('windowfocus', '--sync', dialog, 'key', 'Return');
    } catch {
      // gone meanwhile
    }
    turns += 1;
    return false;
  });
}

// The task's end: the busy dialog gone and its notification shown.
async function endNotice() {
  return until(120, 'the notification', () =>
    evaluate(`(() => {
      const bar = document.getElementById('notification');
      if (document.getElementById('busy')?.open || !bar || bar.hidden) return false;
      return document.getElementById('notification-text')?.textContent || false;
    })()`));
}

// Typing into a chooser that is still settling can lose a key: a path that names no folder is
// refused by the host before anything is written, and the user tries again.
let notice = '';
for (let attempt = 1; attempt <= 5; attempt++) {
  await evaluate("document.getElementById('notification-close').click()");
  await evaluate(`${button}.click()`);
  await answerDialog();
  notice = await endNotice();
  if (!notice.startsWith('Zielordner nicht zugänglich:')) break;
  if (readdirSync(out).join() !== 'eins.png') fail(`a refused folder was written to: ${readdirSync(out)}`);
  await until(60, 'the task to end', () => evaluate("!document.getElementById('busy')?.open"));
}
if (notice !== '2 Originalfotos exportiert, Prüfsummen in „SHA256SUMS“.') fail(`notification: ${notice}`);

const listed = readdirSync(out).sort();
const expected = ['SHA256SUMS', 'eins (2).png', 'eins.png', 'zwei.jpg'];
if (JSON.stringify(listed) !== JSON.stringify(expected)) fail(`folder holds ${JSON.stringify(listed)}`);
if (readFileSync(path.join(out, 'eins.png'), 'utf8') !== 'schon da') fail('the taken file was changed');
const pairs = [['eins (2).png', 'eins.png'], ['zwei.jpg', 'zwei.jpg']];
for (const [written, source] of pairs) {
  if (!readFileSync(path.join(out, written)).equals(readFileSync(path.join(photos, source)))) fail(`${written} differs from ${source}`);
}
try {
  execFileSync('sha256sum', ['--strict', '-c', 'SHA256SUMS'], { cwd: out, stdio: 'pipe' });
} catch (error) {
  fail(`sha256sum -c: ${error.stdout}${error.stderr}`);
}
// Each line's first 16 digits are the photo index's: the SHA-256 of the photo as kept.
const sums = readFileSync(path.join(out, 'SHA256SUMS'), 'utf8');
for (const [written, source] of pairs) {
  if (!sums.includes(`${sha256(readFileSync(path.join(photos, source)))}  ${written}\n`)) fail(`no sum for ${written}`);
}

host.kill('SIGTERM');
await new Promise((r) => host.once('exit', r));
rmSync(home, { recursive: true, force: true });
console.log('ok');
