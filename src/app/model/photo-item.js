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
 * @property {PlanPosition | null} [position] where on a plan the photo was taken; null or none:
 *   nowhere. A position whose plan the project no longer lists counts as none.
 * @property {HTMLLIElement | null} [tile] its tile while listed
 * @property {string} [url] display handle of `thumb` shown by the tile
 */

/**
 * A floor plan or site plan the photos are placed on. `blob` is the plan exactly as taken in and
 * never changes; `picture` is the plan as shown (for an image its own bytes, for a PDF its page
 * rendered to a raster), made again whenever the plan is read.
 * @typedef {object} Plan
 * @property {Blob} blob the original bytes; type "image/jpeg", "image/png", "image/webp" or
 *   "application/pdf"
 * @property {string} name at most 60 characters, one line, the caption's characters
 * @property {number} page the PDF's page shown, from 1; 1 for an image
 * @property {Blob} picture the plan as shown, upright
 * @property {number} width the plan's width as shown (pixels of an image, points of a PDF page)
 * @property {number} height its height, in the same unit
 */

/**
 * Where on a plan a photo was taken and which way it looks.
 * @typedef {object} PlanPosition
 * @property {Plan} plan one of the project's plans
 * @property {number} x fraction of the plan's width as shown, 0 to 1, from the left
 * @property {number} y fraction of its height, 0 to 1, from the top
 * @property {number} angle view direction in whole degrees 0 to 359, clockwise from up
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
 * `plans`: the project's plans (none when absent); the photos carry their positions.
 * @typedef {ProjectHeader & { perPage: number, quality: string, cover?: boolean, index?: boolean, plans?: Plan[] }} ProjectData
 */

export {};
