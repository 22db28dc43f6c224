// The question at start whether to restore the project that was not saved.

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/**
 * Asks in the recovery dialog; yields "restore" or "discard". Esc does not answer: the copy
 * would be lost by either default, so the user chooses.
 * @param {string} text project name, photos and the time of the last change
 * @returns {Promise<'restore' | 'discard'>}
 */
export function askToRecover(text) {
  const dialog = /** @type {HTMLDialogElement | null} */ (byId('recovery'));
  if (!dialog) return Promise.resolve('restore');
  byId('recovery-text').textContent = text;
  dialog.returnValue = '';
  return new Promise((resolve) => {
    const restore = byId('recovery-restore');
    const discard = byId('recovery-discard');
    const cancel = (/** @type {Event} */ event) => event.preventDefault();
    /** @param {'restore' | 'discard'} answer */
    const answer = (answer) => () => {
      restore?.removeEventListener('click', onRestore);
      discard?.removeEventListener('click', onDiscard);
      dialog.removeEventListener('cancel', cancel);
      dialog.close(answer);
      resolve(answer);
    };
    const onRestore = answer('restore');
    const onDiscard = answer('discard');
    restore?.addEventListener('click', onRestore);
    discard?.addEventListener('click', onDiscard);
    dialog.addEventListener('cancel', cancel);
    dialog.showModal();
    restore?.focus();
  });
}
