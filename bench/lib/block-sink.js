// Runs in the benchmark's page: a report's sink that stands in for the saving flow's native
// target, which sends blocks of up to 16 MiB; each block goes to the page's `/block` route.
const BLOCK = 16 * 1024 * 1024;

/** @param {string} [query] added to the route, naming the file the blocks go to */
export function blockSink(query = '') {
  /** @type {Uint8Array[]} */
  let parts = [];
  let held = 0;
  const flush = async () => {
    if (!held) return;
    await fetch(`/block${query}`, { method: 'POST', body: new Blob(parts) });
    parts = [];
    held = 0;
  };
  return {
    /** @param {Uint8Array} bytes */
    async write(bytes) {
      parts.push(bytes);
      held += bytes.length;
      if (held >= BLOCK) await flush();
    },
    flush,
  };
}
