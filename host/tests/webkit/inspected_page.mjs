// The page in the production executable's window, reached through WebKit's remote inspector (the
// program started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT). Uses node's WebSocket client,
// which Node.js 20 offers with `--experimental-websocket`.

/** Polls `check` until it gives a value other than undefined/false; throws after `seconds`. */
async function poll(seconds, what, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined && value !== false) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * Connects to the program's page; resolves to evaluate(expression) → the expression's value (by
 * value), which rejects when the expression throws.
 * @param {number | string} port
 * @param {{ seconds?: number }} [options] how long the program may take to show its page
 * @returns {Promise<(expression: string) => Promise<any>>}
 */
export async function inspectPage(port, { seconds = 120 } = {}) {
  const listing = () => fetch(`http://127.0.0.1:${port}/`).then((r) => r.text());
  await poll(seconds, 'the page target', async () => {
    const text = await listing();
    return text.includes('merkalo://app/index.html') && text.includes('/socket/1/1/WebPage');
  });
  const socket = new WebSocket(`ws://127.0.0.1:${port}/socket/1/1/WebPage`);
  /** @type {string | null} */
  let target = null;
  let next = 1;
  const waiting = new Map();
  socket.addEventListener('message', (event) => {
    const message = JSON.parse(String(event.data));
    // The page announces itself as a target; commands for it go through the target.
    if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
      target ??= message.params.targetInfo.targetId;
    }
    if (message.method === 'Target.dispatchMessageFromTarget') {
      const inner = JSON.parse(message.params.message);
      waiting.get(inner.id)?.(inner);
      waiting.delete(inner.id);
    }
  });
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve);
    socket.addEventListener('error', () => reject(new Error('no inspector')));
  });
  await poll(30, 'the target', () => target !== null);
  return (expression) =>
    new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, (inner) => {
        if (inner.error) reject(new Error(inner.error.message));
        else if (inner.result?.wasThrown) reject(new Error(inner.result.result?.description ?? 'thrown'));
        else resolve(inner.result?.result?.value);
      });
      const message = JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true } });
      socket.send(JSON.stringify({ id: next++, method: 'Target.sendMessageToTarget', params: { targetId: target, message } }));
    });
}
