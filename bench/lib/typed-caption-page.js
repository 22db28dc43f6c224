// Rest of a page script after photo-list-page.js (real host, WebKitGTK): characters put into
// the caption of the middle tile in three ways, each timed for the work on the interface's
// thread as bench/lib/one-change.js times a change (to the next task, its forced layout and the
// next frame's own work): through the editor (execCommand), by setting the field's value from a
// script, and typed with real key presses, which the bench sends from outside all along: the
// page lets them through only once the other two are done. Resolves to { editor, value, typed },
// each [ms].
const app = await import('./app.js');
const ROUNDS = 12;
const list = document.getElementById('photo-list');
const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
const task = () => new Promise((r) => {
  const c = new MessageChannel();
  c.port1.onmessage = () => r(performance.now());
  c.port2.postMessage(0);
});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** The work from `t0` (the change or its key press) on. */
async function workFrom(t0) {
  await task();
  void document.body.offsetHeight;
  const t1 = performance.now();
  const [frameStart, frameEnd] = await new Promise((r) => requestAnimationFrame((start) => {
    void document.body.offsetHeight;
    r([start, performance.now()]);
  }));
  return t1 - t0 + Math.max(0, frameEnd - Math.max(frameStart, t1));
}

const caption = /** @type {HTMLTextAreaElement} */ (list.children[Math.floor(list.children.length / 2)].querySelector('.caption'));
caption.scrollIntoView({ block: 'center' });
await pause(1500);
caption.focus();
const toEnd = () => caption.setSelectionRange(caption.value.length, caption.value.length);
const out = { editor: [], value: [], typed: [] };
let typing = false;
let pressed = 0;
window.addEventListener('keydown', (event) => {
  if (!typing) event.preventDefault();
  pressed = performance.now();
}, true);
for (const [way, put] of /** @type {const} */ ([
  ['editor', () => document.execCommand('insertText', false, 'x')],
  ['value', () => {
    caption.value += 'x';
    caption.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'x' }));
  }],
])) {
  for (let k = 0; k < ROUNDS; k += 1) {
    await pause(300);
    toEnd();
    await frame();
    await frame();
    const t0 = performance.now();
    put();
    out[way].push(await workFrom(t0));
  }
}
toEnd();
await new Promise((resolve) => {
  typing = true;
  window.addEventListener('input', () => {
    workFrom(pressed).then((ms) => {
      if (out.typed.length < ROUNDS) out.typed.push(ms);
      if (out.typed.length === ROUNDS) {
        typing = false;
        resolve(undefined);
      }
    });
  });
});
if (!app.state.photos.some((p) => p.caption === caption.value)) throw new Error('the typed characters did not reach the caption');
return out;
