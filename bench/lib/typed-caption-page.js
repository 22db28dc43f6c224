// Rest of a page script after photo-list-page.js and change-timing.js (real host, WebKitGTK):
// characters put into the caption of the middle tile in three ways, each timed by workFrom:
// through the editor (execCommand), by setting the field's value from a script, and typed with
// real key presses, which the bench sends from outside all along: the page lets them through
// only once the other two are done. Resolves to { editor, value, typed }, each [ms].
const app = await import('./app.js');
const ROUNDS = 12;
const list = document.getElementById('photo-list');
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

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
    out[way].push((await workFrom(t0)).work);
  }
}
toEnd();
await new Promise((resolve) => {
  typing = true;
  window.addEventListener('input', () => {
    workFrom(pressed).then(({ work }) => {
      if (out.typed.length < ROUNDS) out.typed.push(work);
      if (out.typed.length === ROUNDS) {
        typing = false;
        resolve(undefined);
      }
    });
  });
});
if (!app.state.photos.some((p) => p.caption === caption.value)) throw new Error('the typed characters did not reach the caption');
return out;
