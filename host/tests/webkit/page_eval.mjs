// Evaluates one JavaScript expression in the page of the production executable, through WebKit's
// remote inspector (the host started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT), and prints
// its value as JSON. Exits with status 1 when the page cannot be reached or the expression throws.
// usage: node --experimental-websocket page_eval.mjs PORT EXPRESSION
const [port, expression] = process.argv.slice(2);

function evaluate() {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/socket/1/1/WebPage`);
    const fail = (why) => {
      socket.close();
      reject(new Error(why));
    };
    socket.onerror = () => fail('no inspector');
    socket.onmessage = ({ data }) => {
      const message = JSON.parse(String(data));
      // The page announces itself as a target; commands for it go through the target.
      if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
        const inner = { id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } };
        socket.send(JSON.stringify({
          id: 1,
          method: 'Target.sendMessageToTarget',
          params: { targetId: message.params.targetInfo.targetId, message: JSON.stringify(inner) },
        }));
      }
      if (message.method === 'Target.dispatchMessageFromTarget') {
        const reply = JSON.parse(message.params.message);
        if (reply.id !== 1) return;
        socket.close();
        if (reply.error) return reject(new Error(reply.error.message));
        if (reply.result.wasThrown) return reject(new Error(reply.result.result.description));
        resolve(reply.result.result.value);
      }
    };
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
