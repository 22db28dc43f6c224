// The confirmation dialog and the about dialog.

/** @param {string} id */
function dialog(id) {
  return /** @type {HTMLDialogElement | null} */ (document.getElementById(id));
}

/**
 * Asks in the confirmation dialog; true only when the confirming button was used.
 * "Abbrechen" has the focus; Esc answers like it.
 * @param {string} heading
 * @param {string} text
 * @param {string} label text of the confirming button
 * @returns {Promise<boolean>}
 */
export async function confirmDiscard(heading, text, label) {
  return (await askBeforeDiscard(heading, text, label, false)) === 'discard';
}

/**
 * The confirmation dialog's question, with "Speichern" as its first button when `offerSave` is
 * set. "Abbrechen" has the focus; Esc answers like it.
 * @param {string} heading
 * @param {string} text
 * @param {string} label text of the confirming button
 * @param {boolean} offerSave
 * @returns {Promise<'discard' | 'save' | 'cancel'>} the confirming button, "Speichern", or neither
 */
export function askBeforeDiscard(heading, text, label, offerSave) {
  const confirm = dialog('confirm');
  // One question at a time.
  if (!confirm || confirm.open) return Promise.resolve('cancel');
  document.getElementById('heading-confirm').textContent = heading;
  document.getElementById('confirm-text').textContent = text;
  document.getElementById('confirm-ok').textContent = label;
  const save = document.getElementById('confirm-save');
  if (save) save.hidden = !offerSave;
  confirm.returnValue = '';
  return new Promise((resolve) => {
    confirm.addEventListener(
      'close',
      () => resolve(confirm.returnValue === 'ok' ? 'discard' : confirm.returnValue === 'save' ? 'save' : 'cancel'),
      { once: true },
    );
    try {
      confirm.showModal();
    } catch {
      resolve('cancel');
      return;
    }
    document.getElementById('confirm-cancel')?.focus();
  });
}

/** Opens the about dialog. */
export function about() {
  const info = dialog('info');
  if (info && !info.open) info.showModal();
}

export function bindDialogs() {
  const confirm = dialog('confirm');
  document.getElementById('confirm-cancel')?.addEventListener('click', () => confirm?.close('cancel'));
  document.getElementById('confirm-ok')?.addEventListener('click', () => confirm?.close('ok'));
  document.getElementById('confirm-save')?.addEventListener('click', () => confirm?.close('save'));

  const info = dialog('info');
  document.getElementById('about')?.addEventListener('click', about);
  for (const id of ['close-info', 'close-info-button']) {
    document.getElementById(id)?.addEventListener('click', () => info?.close());
  }
}
