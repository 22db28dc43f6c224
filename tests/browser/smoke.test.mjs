import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './lib/browser.mjs';

test('the interface loads without script errors', async () => {
  const app = await openApp();
  try {
    assert.equal(await app.page.title(), 'MerkaloBilder');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
