// Which page of a PDF of several pages the plan shows: "Seite 1 von 3" over a small picture of
// the page, with the previous and next page a click or an arrow key away.

const question = () => /** @type {HTMLDialogElement | null} */ (document.getElementById('plan-page'));

/** @param {string} id */
const button = (id) => /** @type {HTMLButtonElement} */ (document.getElementById(id));

const picture = () => /** @type {HTMLImageElement | null} */ (document.getElementById('plan-page-picture'));

/** @typedef {(page: number) => Promise<Blob>} Preview */

/**
 * The page shown in the question, the PDF's page count and how to draw a page, while it is
 * asked. `round` tells one question from the next and `turn` one page shown from the next, so
 * that a picture drawn late for another question or page is not shown.
 */
const asked = {
  page: 1,
  count: 1,
  round: 0,
  turn: 0,
  /** @type {Preview | null} */
  preview: null,
  /** @type {Map<number, string>} the pictures' addresses, by page, given back when it closes */
  shown: new Map(),
};

/** Empties the picture's box: only its background shows until the page asked is drawn. */
function blank() {
  const img = picture();
  if (!img) return;
  img.hidden = true;
  img.removeAttribute('src');
  img.alt = '';
}

/** Shows the asked page's picture once it is drawn and decoded, unless another page came since. */
async function showPicture() {
  asked.turn += 1;
  const { page, round, turn, preview } = asked;
  blank();
  const img = picture();
  if (!img || !preview) return;
  const current = () => asked.turn === turn;
  try {
    let url = asked.shown.get(page);
    if (!url) {
      const blob = await preview(page);
      if (asked.round !== round) return;
      url = asked.shown.get(page) ?? URL.createObjectURL(blob);
      asked.shown.set(page, url);
    }
    if (!current()) return;
    img.src = url;
    await img.decode();
    if (!current()) return;
    img.alt = `Vorschau Seite ${page}`;
    img.hidden = false;
  } catch {
    // No picture: the question works without one.
    if (current()) blank();
  }
}

function show() {
  const text = document.getElementById('plan-page-text');
  if (text) text.textContent = `Seite ${asked.page} von ${asked.count}`;
  button('plan-page-previous').disabled = asked.page <= 1;
  button('plan-page-next').disabled = asked.page >= asked.count;
}

/** @param {number} page */
function go(page) {
  const before = asked.page;
  asked.page = Math.min(asked.count, Math.max(1, page));
  show();
  if (asked.page !== before) void showPicture();
  // At the first or last page its button is disabled: the focus, and the keys, stay in the question.
  const focused = document.activeElement;
  if (focused instanceof HTMLButtonElement && focused.disabled) {
    const other = button(focused.id === 'plan-page-next' ? 'plan-page-previous' : 'plan-page-next');
    (other.disabled ? button('plan-page-apply') : other).focus();
  }
}

/** The question is over: pictures still being drawn are not shown, those drawn are given back. */
function done() {
  asked.round += 1;
  asked.turn += 1;
  asked.preview = null;
  blank();
  for (const url of asked.shown.values()) URL.revokeObjectURL(url);
  asked.shown.clear();
}

/**
 * Asks which page to take; resolves to the page from 1, or null when the user cancels.
 * @param {number} count the PDF's pages
 * @param {Preview} [preview] a small picture of a page, shown under its number
 * @returns {Promise<number | null>}
 */
export function choosePage(count, preview) {
  const box = question();
  if (!box || box.open) return Promise.resolve(null);
  asked.round += 1;
  asked.page = 1;
  asked.count = Math.max(1, Math.floor(count));
  asked.preview = preview ?? null;
  show();
  void showPicture();
  box.returnValue = '';
  return new Promise((resolve) => {
    box.addEventListener('close', () => {
      const page = asked.page;
      done();
      resolve(box.returnValue === 'ok' ? page : null);
    }, { once: true });
    try {
      box.showModal();
    } catch {
      done();
      resolve(null);
      return;
    }
    button('plan-page-apply').focus();
  });
}

export function bindPageQuestion() {
  const box = question();
  if (!box) return;
  button('plan-page-previous').addEventListener('click', () => go(asked.page - 1));
  button('plan-page-next').addEventListener('click', () => go(asked.page + 1));
  button('plan-page-cancel').addEventListener('click', () => box.close('cancel'));
  button('plan-page-apply').addEventListener('click', () => box.close('ok'));
  box.addEventListener('keydown', (event) => {
    /** @type {Record<string, number>} */
    const to = { ArrowLeft: asked.page - 1, ArrowRight: asked.page + 1, PageUp: asked.page - 1, PageDown: asked.page + 1, Home: 1, End: asked.count };
    if (!(event.key in to) || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    go(to[event.key]);
  });
}
