// The screen-reader announcement region.

/** @param {string} text read out by screen readers */
export function announce(text) {
  const region = document.getElementById('announcement');
  if (region) region.textContent = text;
}
