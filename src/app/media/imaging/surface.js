// Drawing surfaces: made one way everywhere (an OffscreenCanvas where the engine has one, so the
// same code runs in a worker), and released as soon as they have served.

/** @typedef {HTMLCanvasElement | OffscreenCanvas} Surface */
/** @typedef {CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D} Context2D */

/**
 * A drawing surface of `width` × `height` pixels. The caller releases it.
 * @param {number} width
 * @param {number} height
 * @returns {Surface}
 */
export function createSurface(width, height) {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/**
 * The surface's 2D context; fails where the engine gives none.
 * @param {Surface} surface
 * @param {CanvasRenderingContext2DSettings} [settings]
 * @returns {Context2D}
 */
export function context2d(surface, settings) {
  const ctx = /** @type {Context2D | null} */ (surface.getContext('2d', settings));
  if (!ctx) throw new Error('no 2d context');
  return ctx;
}

/** Frees a surface's pixels at once instead of waiting for it to be collected. @param {Surface | null | undefined} surface */
export function releaseSurface(surface) {
  if (!surface) return;
  surface.width = 0;
  surface.height = 0;
}
