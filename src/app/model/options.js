// The PDF output options and their defaults. Pure: the model and the option controls share them.

/** @typedef {import('./photo-item.js').OutputOptions} OutputOptions */

/** The image qualities of the report; "email" holds the whole file to the e-mail size limit. */
export const QUALITIES = /** @type {const} */ (['compact', 'standard', 'high', 'email']);

/**
 * Options from any record; values other than the known ones fall back to the defaults. The cover
 * page and the photo index are on only when a record says so in so many words.
 * @param {{ perPage?: unknown, quality?: unknown, cover?: unknown, index?: unknown } | null | undefined} data
 * @returns {OutputOptions}
 */
export function normalOptions(data) {
  const quality = /** @type {any} */ (data?.quality);
  return {
    perPage: data?.perPage === 2 ? 2 : 4,
    quality: QUALITIES.includes(quality) ? quality : 'standard',
    cover: data?.cover === true,
    index: data?.index === true,
  };
}
