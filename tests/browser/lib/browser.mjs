// Shared set-up for browser tests: the built interface served on 127.0.0.1 and
// Debian's Chromium driven headless by playwright-core. Under the test runner every test file
// runs in a process of its own and starts one Chromium, in which each app gets a fresh context;
// elsewhere (benchmarks, scripts) each app has a Chromium of its own.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const uiDir = path.join(process.env.MERKALO_BUILD ?? path.join(root, 'build'), 'ui');

const mediaTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

/** Serves `dir` on 127.0.0.1; resolves to { url, close }. Extra routes may be added by `routes`. */
export async function serve(dir = uiDir, routes = {}) {
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const route = routes[url.pathname];
    if (route) return route(req, res);
    const file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': mediaTypes[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

/** Launches headless Chromium. */
export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The runner's child processes carry this; a root hook closes the file's Chromium at its end,
// which would otherwise keep the process from ending.
const underRunner = Boolean(process.env.NODE_TEST_CONTEXT);
/** @type {Promise<import('playwright-core').Browser> | undefined} */
let shared;
let ownBrowsers = !underRunner;
if (underRunner) {
  const { after } = await import('node:test');
  after(async () => {
    const browser = await shared;
    shared = undefined;
    await browser?.close();
  });
}

/**
 * Gives every app opened from now on in this file a Chromium of its own, as outside the runner:
 * for tests of the engine's memory for data, which one Chromium keeps for all its pages.
 */
export function browserPerApp() {
  ownBrowsers = true;
}

/** The file's Chromium, started on first use; outside the runner a new one each call. */
export function sharedBrowser() {
  if (ownBrowsers) return launch();
  shared ??= launch();
  return shared;
}

/**
 * Opens the interface in a fresh page. Resolves to { browser, page, server, close }.
 * `options.viewport` defaults to the window's initial size; `options.locale` sets the page's language.
 */
export async function openApp(options = {}) {
  const server = await serve(options.dir, options.routes);
  const own = ownBrowsers;
  const browser = await (own ? launch() : sharedBrowser());
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1180, height: 780 },
    acceptDownloads: true,
    colorScheme: options.colorScheme ?? 'light',
    ...(options.locale ? { locale: options.locale } : {}),
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(`${server.url}/${options.path ?? 'index.html'}`);
  return {
    browser,
    context,
    page,
    server,
    errors,
    async close() {
      if (own) await browser.close();
      else if (browser.isConnected()) await context.close();
      await server.close();
    },
  };
}
