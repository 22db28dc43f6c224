// Evaluates one JavaScript expression in the page of the production executable (see
// inspected_page.mjs) and prints its value as JSON. Exits with status 1 when the page cannot be
// reached or the expression throws.
// usage: node --experimental-websocket page_eval.mjs PORT EXPRESSION
import { inspectPage } from './inspected_page.mjs';

const [port, expression] = process.argv.slice(2);
const timer = setTimeout(() => {
  console.error('the page did not answer');
  process.exit(1);
}, 20000);
try {
  const evaluate = await inspectPage(port, { seconds: 15 });
  console.log(JSON.stringify((await evaluate(expression)) ?? null));
  clearTimeout(timer);
  process.exit(0);
} catch (error) {
  console.error(error.message);
  process.exit(1);
}
