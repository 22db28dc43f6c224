// Shared record types of the project (types only).

/**
 * One photo of the project. `blob` is the photo exactly as taken in and never changes;
 * `tile` and `url` exist only while the photo is listed and belong to the photo list's view,
 * which sets and clears them; the model never reads them.
 * @typedef {object} PhotoItem
 * @property {Blob} blob the original bytes; type "image/jpeg", "image/png" or "image/webp"
 * @property {Blob} thumb thumbnail, longest edge at most 760 px
 * @property {string} date capture date "YYYY-MM-DD", or ""
 * @property {string} caption at most 180 characters, may contain line breaks
 * @property {any[]} marks at most 150 marks, coordinates as fractions of the upright, turned photo
 * @property {string} [name] the original file name (at most 255 characters), "" when unknown
 * @property {number} turn quarter turns clockwise after the orientation of the image data, 0 to 3;
 *   set whenever a photo is made or read
 * @property {HTMLLIElement | null} [tile] its tile while listed
 * @property {string} [url] display handle of `thumb` shown by the tile
 */

/**
 * The project data, in the fixed order of every record that stores them.
 * @typedef {object} ProjectHeader
 * @property {string} project
 * @property {string} location
 * @property {string} date "YYYY-MM-DD" or ""
 * @property {string} author
 */

/**
 * How the PDF is laid out.
 * @typedef {object} OutputOptions
 * @property {2 | 4} perPage
 * @property {'compact' | 'standard' | 'high' | 'email'} quality
 * @property {boolean} cover "Deckblatt": a cover page before the photo pages
 * @property {boolean} index "Fotoverzeichnis": the photo index after the photo pages
 */

/**
 * What `replaceProject` receives besides the photos: the project data and the output options.
 * @typedef {ProjectHeader & { perPage: number, quality: string, cover?: boolean, index?: boolean }} ProjectData
 */

export {};
