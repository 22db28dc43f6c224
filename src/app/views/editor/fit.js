// Shows the canvas centred in the drawing area, scaled down to fit and keeping its proportions.
import { drawingCanvas } from './state.js';

/** Sizes the canvas on screen for the area's current size. */
export function fitCanvas() {
  const canvas = drawingCanvas();
  const area = canvas?.parentElement;
  if (!canvas || !area) return;
  // The area's content box: its padding keeps the canvas's focus ring visible.
  const style = getComputedStyle(area);
  const width = area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = area.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const scale = Math.min(1, width / canvas.width, height / canvas.height);
  if (!(scale > 0)) return;
  canvas.style.width = `${canvas.width * scale}px`;
  canvas.style.height = `${canvas.height * scale}px`;
}

/** Refits whenever the area changes size (window resized, dialog opened). */
export function watchArea() {
  const area = drawingCanvas()?.parentElement;
  if (!area || typeof ResizeObserver !== 'function') return;
  new ResizeObserver(() => fitCanvas()).observe(area);
}
