// Light and dark theme: the start choice, switching, and the stored key.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

const KEY = 'MerkaloBilder:design';
const PAPER = { light: 'rgb(246, 241, 231)', dark: 'rgb(14, 23, 38)' };
const SUN = 'M12 2v2m0 16v2M2 12h2m16 0h2M5 5l1 1m12 12 1 1M5 19l1-1M18 6l1-1M17 12a5 5 0 1 1-10 0 5 5 0 0 1 10 0Z';
const MOON = 'M20.5 14A9 9 0 0 1 10 3.5 9 9 0 1 0 20.5 14Z';

/** What the window shows of its theme. */
function look(page) {
  return page.evaluate(() => {
    const button = document.getElementById('theme');
    const icons = button.querySelectorAll('svg');
    return {
      background: getComputedStyle(document.body).backgroundColor,
      scheme: getComputedStyle(document.documentElement).colorScheme,
      title: button.title,
      label: button.getAttribute('aria-label'),
      icons: icons.length,
      path: icons[0]?.querySelector('path').getAttribute('d'),
    };
  });
}

const expected = {
  light: { background: PAPER.light, scheme: 'light', title: 'Dunkles Design', label: 'Dunkles Design', icons: 1, path: MOON },
  dark: { background: PAPER.dark, scheme: 'dark', title: 'Helles Design', label: 'Helles Design', icons: 1, path: SUN },
};

test('at start a stored choice wins; without one (or an empty one) the system setting decides', async (t) => {
  const cases = [
    { stored: null, system: 'dark', theme: 'dark' },
    { stored: null, system: 'light', theme: 'light' },
    { stored: '', system: 'dark', theme: 'dark' },
    { stored: 'light', system: 'dark', theme: 'light' },
    { stored: 'dark', system: 'light', theme: 'dark' },
    { stored: 'Dark', system: 'dark', theme: 'light' },
  ];
  for (const c of cases) {
    await t.test(`stored ${JSON.stringify(c.stored)}, system ${c.system}`, async () => {
      const app = await openApp({ colorScheme: c.system });
      try {
        if (c.stored !== null) {
          await app.page.evaluate(([key, value]) => localStorage.setItem(key, value), [KEY, c.stored]);
          await app.page.reload();
        }
        assert.deepEqual(await look(app.page), expected[c.theme]);
        // Starting never writes the choice.
        assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), KEY), c.stored);
      } finally {
        await app.close();
      }
    });
  }
});

test('switching stores the new theme, which the next start uses whatever the system says', async () => {
  const app = await openApp({ colorScheme: 'dark' });
  const { page } = app;
  try {
    assert.deepEqual(await look(page), expected.dark);
    // Later changes of the system setting are not followed.
    await page.emulateMedia({ colorScheme: 'light' });
    assert.deepEqual(await look(page), expected.dark);
    await page.emulateMedia({ colorScheme: 'dark' });

    await page.getByRole('button', { name: 'Helles Design' }).click();
    assert.deepEqual(await look(page), expected.light);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), 'light');
    await page.reload();
    assert.deepEqual(await look(page), expected.light);

    await page.getByRole('button', { name: 'Dunkles Design' }).click();
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), 'dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.reload();
    assert.deepEqual(await look(page), expected.dark);
  } finally {
    await app.close();
  }
});

test('a store that refuses the write still switches the theme, silently', async () => {
  const app = await openApp({ colorScheme: 'light' });
  const { page } = app;
  try {
    await page.addInitScript(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.reload();
    await page.getByRole('button', { name: 'Dunkles Design' }).click();
    assert.deepEqual(await look(page), expected.dark);
    assert.equal(await page.locator('#notification').isVisible(), false);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a store that cannot be read at all counts as no choice', async () => {
  const app = await openApp({ colorScheme: 'dark' });
  try {
    await app.page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    });
    await app.page.reload();
    assert.deepEqual(await look(app.page), expected.dark);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
