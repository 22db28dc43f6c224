// Which page of a PDF of several pages the plan shows: "Seite 1 von 3", with the previous and
// next page a click or an arrow key away.

const question = () => /** @type {HTMLDialogElement | null} */ (document.getElementById('plan-page'));

/** @param {string} id */
const button = (id) => /** @type {HTMLButtonElement} */ (document.getElementById(id));

/** The page shown in the question and the PDF's page count, while it is asked. */
const asked = { page: 1, count: 1 };

function show() {
  const text = document.getElementById('plan-page-text');
  if (text) text.textContent = `Seite ${asked.page} von ${asked.count}`;
  button('plan-page-previous').disabled = asked.page <= 1;
  button('plan-page-next').disabled = asked.page >= asked.count;
}

/** @param {number} page */
function go(page) {
  asked.page = Math.min(asked.count, Math.max(1, page));
  show();
  // At the first or last page its button is disabled: the focus, and the keys, stay in the question.
  const focused = document.activeElement;
  if (focused instanceof HTMLButtonElement && focused.disabled) {
    const other = button(focused.id === 'plan-page-next' ? 'plan-page-previous' : 'plan-page-next');
    (other.disabled ? button('plan-page-apply') : other).focus();
  }
}

/**
 * Asks which page to take; resolves to the page from 1, or null when the user cancels.
 * @param {number} count the PDF's pages
 * @returns {Promise<number | null>}
 */
export function choosePage(count) {
  const box = question();
  if (!box || box.open) return Promise.resolve(null);
  asked.page = 1;
  asked.count = Math.max(1, Math.floor(count));
  show();
  box.returnValue = '';
  return new Promise((resolve) => {
    box.addEventListener('close', () => resolve(box.returnValue === 'ok' ? asked.page : null), { once: true });
    try {
      box.showModal();
    } catch {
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
