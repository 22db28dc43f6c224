// Rest of a page script after change-timing.js, in the page of a large open project (both
// engines): single changes to the photo list as a user makes them (Alt+→ on a tile, a character
// typed in a caption, the remove button), each timed by workFrom. Resolves to
// { move, caption, remove }, each { work: [ms], frame: [ms] }.
const app = await import('./app.js');
const list = document.getElementById('photo-list');
const tile = (i) => /** @type {HTMLElement} */ (list.children[i]);

/**
 * Until the pictures in view have loaded and been shown (a picture may be replaced by one made
 * for its tile after it loaded), so that a change is timed alone.
 */
async function settle() {
  const inView = () => [...list.querySelectorAll('img.thumb')].filter((img) => {
    const r = img.getBoundingClientRect();
    return r.bottom > 0 && r.top < innerHeight;
  });
  for (let round = 0; round < 2; round += 1) {
    for (let k = 0; k < 100 && !inView().every((img) => img.complete); k += 1) await new Promise((r) => setTimeout(r, 20));
    await new Promise((r) => setTimeout(r, 600));
  }
}

async function timed(act) {
  await settle();
  await frame();
  await frame();
  const t0 = performance.now();
  act();
  return workFrom(t0);
}

const n = () => list.children.length;
// Near the front, in the middle and near the end of the list as it is at that moment.
const spots = [() => 0, () => Math.floor(n() / 2), () => n() - 2];
const out = { move: { work: [], frame: [] }, caption: { work: [], frame: [] }, remove: { work: [], frame: [] } };
const keep = (what, r) => {
  out[what].work.push(r.work);
  out[what].frame.push(r.frame);
};

for (const spot of spots) {
  const i = spot();
  const moved = app.state.photos[i];
  const preview = /** @type {HTMLElement} */ (tile(i).querySelector('.preview'));
  preview.focus();
  keep('move', await timed(() => preview.dispatchEvent(new KeyboardEvent('keydown', {
    key: 'ArrowRight', code: 'ArrowRight', altKey: true, bubbles: true, cancelable: true,
  }))));
  if (app.state.photos[i + 1] !== moved) throw new Error(`photo ${i + 1} did not move`);
}
for (const spot of spots) {
  const i = spot();
  const caption = /** @type {HTMLInputElement} */ (tile(i).querySelector('.caption'));
  caption.focus();
  caption.setSelectionRange(caption.value.length, caption.value.length);
  for (const ch of 'Riss') {
    // Typed through the editor, as a key press is: setting the value of a focused field from a
    // script costs WebKitGTK some 30-40 ms that typing does not.
    keep('caption', await timed(() => document.execCommand('insertText', false, ch)));
  }
  if (!app.state.photos.some((p) => p.caption === caption.value)) throw new Error(`caption of tile ${i + 1} not taken`);
}
for (const spot of spots) {
  const i = spot();
  const before = app.state.photos.length;
  const remove = /** @type {HTMLElement} */ (tile(i).querySelector('.remove'));
  keep('remove', await timed(() => remove.click()));
  if (app.state.photos.length !== before - 1) throw new Error(`tile ${i + 1} not removed`);
}
return out;
