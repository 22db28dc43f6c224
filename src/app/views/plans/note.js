// The dialog's status line: what did not work, and what a step did.

/** @param {string} text */
export function note(text) {
  const line = document.getElementById('plans-note');
  if (line) line.textContent = text;
}
