// Report writer and mark drawing.

/**
 * Draws the marks of a photo over its tile (placeholder until mark drawing lands).
 * @param {HTMLCanvasElement} canvas
 * @param {any} photo
 */
export function drawPreview(canvas, photo) {
  void canvas;
  void photo;
}
