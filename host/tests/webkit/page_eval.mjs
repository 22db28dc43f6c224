// Evaluates one JavaScript expression in the page of the production executable, through WebKit's
// remote inspector (the host started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT), and prints
// its value as JSON. Exits with status 1 when the page cannot be reached or the expression throws.
// The inspector speaks over a WebSocket; the few frames needed here are made by hand, so that any
// Node.js the set-up finds will do.
// usage: node page_eval.mjs PORT EXPRESSION
import net from 'node:net';
import { randomBytes } from 'node:crypto';

const [port, expression] = process.argv.slice(2);

/** One masked text frame, as a client sends it. */
function frame(text) {
  const payload = Buffer.from(text);
  const n = payload.length;
  const head = n < 126 ? Buffer.from([0x81, 0x80 | n])
    : n < 65536 ? Buffer.from([0x81, 0x80 | 126, n >> 8, n & 0xff])
      : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(n)); return b; })()]);
  const mask = randomBytes(4);
  const masked = Buffer.alloc(n);
  for (let i = 0; i < n; i++) masked[i] = payload[i] ^ mask[i % 4];
  return Buffer.concat([head, mask, masked]);
}

/** The whole messages in `buffer` (server frames are not masked) and what is left of it. */
function messages(buffer, partial) {
  const out = [];
  for (;;) {
    if (buffer.length < 2) break;
    const fin = buffer[0] & 0x80;
    const opcode = buffer[0] & 0x0f;
    let length = buffer[1] & 0x7f;
    let at = 2;
    if (length === 126) {
      if (buffer.length < 4) break;
      length = buffer.readUInt16BE(2);
      at = 4;
    } else if (length === 127) {
      if (buffer.length < 10) break;
      length = Number(buffer.readBigUInt64BE(2));
      at = 10;
    }
    if (buffer.length < at + length) break;
    const payload = buffer.subarray(at, at + length);
    buffer = buffer.subarray(at + length);
    if (opcode === 0x1 || opcode === 0x0) {
      partial.push(payload);
      if (fin) out.push(Buffer.concat(partial.splice(0)).toString('utf8'));
    }
  }
  return { out, rest: buffer };
}

function evaluate() {
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), '127.0.0.1');
    const key = randomBytes(16).toString('base64');
    let upgraded = false;
    let buffer = Buffer.alloc(0);
    const partial = [];
    socket.on('error', () => reject(new Error('no inspector')));
    socket.on('close', () => reject(new Error('the inspector closed the connection')));
    socket.on('connect', () => {
      socket.write(`GET /socket/1/1/WebPage HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\n`
        + `Connection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    });
    const answer = (text) => {
      const message = JSON.parse(text);
      // The page announces itself as a target; commands for it go through the target.
      if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
        const inner = { id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } };
        socket.write(frame(JSON.stringify({
          id: 1,
          method: 'Target.sendMessageToTarget',
          params: { targetId: message.params.targetInfo.targetId, message: JSON.stringify(inner) },
        })));
      }
      if (message.method === 'Target.dispatchMessageFromTarget') {
        const reply = JSON.parse(message.params.message);
        if (reply.id !== 1) return;
        socket.destroy();
        if (reply.error) return reject(new Error(reply.error.message));
        if (reply.result.wasThrown) return reject(new Error(reply.result.result.description));
        resolve(reply.result.result.value);
      }
    };
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (!upgraded) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        if (!/^HTTP\/1\.1 101/.test(buffer.subarray(0, end).toString('latin1'))) return reject(new Error('no WebSocket'));
        upgraded = true;
        buffer = buffer.subarray(end + 4);
      }
      const { out, rest } = messages(buffer, partial);
      buffer = rest;
      for (const text of out) answer(text);
    });
  });
}

const timer = setTimeout(() => {
  console.error('the page did not answer');
  process.exit(1);
}, 20000);
try {
  console.log(JSON.stringify(await evaluate() ?? null));
  clearTimeout(timer);
} catch (error) {
  console.error(error.message);
  process.exit(1);
}
