// The PDF output options and their defaults. Pure: the model and the option controls share them.

/** @typedef {import('./photo-item.js').OutputOptions} OutputOptions */

export const QUALITIES = /** @type {const} */ (['compact', 'standard', 'high']);

/**
 * Options from any record; values other than the known ones fall back to the defaults.
 * @param {{ perPage?: unknown, quality?: unknown } | null | undefined} data
 * @returns {OutputOptions}
 */
export function normalOptions(data) {
  const quality = /** @type {any} */ (data?.quality);
  return {
    perPage: data?.perPage === 2 ? 2 : 4,
    quality: QUALITIES.includes(quality) ? quality : 'standard',
  };
}
