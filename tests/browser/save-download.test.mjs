// Saving without the host: the bytes arrive whole as a download with the right name and type.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import { openApp } from './lib/browser.mjs';

const MiB = 1024 * 1024;

/** @type {Awaited<ReturnType<typeof openApp>>} */
let app;
before(async () => {
  app = await openApp();
  // Record the container offered for download.
  await app.page.evaluate(() => {
    const create = URL.createObjectURL;
    window.offered = [];
    URL.createObjectURL = (blob) => {
      window.offered.push({ type: blob.type, size: blob.size });
      return create.call(URL, blob);
    };
  });
});
after(() => app.close());

/**
 * Runs writeTo in the page with `project` in the field and the bytes from `blocks` (sizes of
 * the blocks, filled with a position pattern); resolves to the status, the download and the
 * offered container.
 */
async function save(kind, project, blocks) {
  const [download, status] = await Promise.all([
    app.page.waitForEvent('download'),
    app.page.evaluate(
      async ({ kind, project, blocks }) => {
        const field = document.getElementById('project');
        field.value = project;
        field.dispatchEvent(new Event('input'));
        const { writeTo } = await import('/app.js');
        let at = 0;
        return writeTo(kind, async (write) => {
          for (const n of blocks) {
            const block = new Uint8Array(n);
            for (let i = 0; i < n; i++) block[i] = ((at + i) * 31 + ((at + i) >> 12)) & 255;
            at += n;
            await write(block);
            block.fill(0); // a producer may reuse its array
          }
        });
      },
      { kind, project, blocks },
    ),
  ]);
  const offered = await app.page.evaluate(() => window.offered.pop());
  return { status, download, offered };
}

function expectedHash(total) {
  const b = Buffer.alloc(total);
  for (let i = 0; i < total; i++) b[i] = (i * 31 + (i >> 12)) & 255;
  return createHash('sha256').update(b).digest('hex');
}

test('download names and media types', async () => {
  const cases = [
    { kind: 'pdf', project: '', name: 'MerkaloBilder.pdf', type: 'application/pdf' },
    { kind: 'merkalobilder', project: '  \t ', name: 'MerkaloBilder.merkalobilder', type: 'application/octet-stream' },
    { kind: 'pdf', project: ' Haus a/b: Süd ', name: 'MerkaloBilder-Haus a_b_ Süd.pdf', type: 'application/pdf' },
    { kind: 'merkalobilder', project: 'x'.repeat(80), name: `MerkaloBilder-${'x'.repeat(72)}.merkalobilder`, type: 'application/octet-stream' },
  ];
  for (const c of cases) {
    const { status, download, offered } = await save(c.kind, c.project, [5]);
    assert.equal(status, 'Download gestartet.');
    assert.equal(download.suggestedFilename(), c.name);
    assert.deepEqual(offered, { type: c.type, size: 5 });
  }
});

test('40 MiB in small and in large blocks arrive whole', async () => {
  const total = 40 * MiB;
  const hash = expectedHash(total);
  for (const blocks of [Array(640).fill(total / 640), [3, 24 * MiB, 16 * MiB - 3]]) {
    const { download, offered } = await save('pdf', 'Gutachten', blocks);
    assert.equal(offered.size, total);
    const bytes = await readFile(await download.path());
    assert.equal(bytes.length, total);
    assert.equal(createHash('sha256').update(bytes).digest('hex'), hash, `${blocks.length} blocks`);
  }
});
