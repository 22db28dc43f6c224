// Limits of one project. Lengths of texts count UTF-16 code units.

export const MiB = 1048576;
export const GiB = 1073741824;

export const MAX_PHOTOS = 500;
export const MAX_PICTURE = 32 * MiB;
/** Sum of all photos' original bytes. */
export const MAX_RAW = 2 * GiB;
export const MAX_MARKS = 150;
export const MAX_LOGO = 2 * MiB;
export const MAX_PIXELS = 65000000;
export const MAX_EDGE = 16384;
export const MAX_CAPTION = 180;
/** A photo's original file name. */
export const MAX_FILE_NAME = 255;
/** Each of the project data texts (project, location, author). */
export const MAX_HEADER_TEXT = 90;
/** Text blocks kept for captions. */
export const MAX_TEXT_BLOCKS = 500;
/** A file of text blocks read in: 500 full blocks of three-byte characters fit with room. */
export const MAX_TEXT_BLOCK_FILE = MiB;
/** Plans of one project. */
export const MAX_PLANS = 10;
/** A plan's original bytes, image or PDF. */
export const MAX_PLAN_BYTES = 32 * MiB;
/** A plan's name. */
export const MAX_PLAN_NAME = 60;
/** The longer side of a PDF plan's page, in points (200 inches, PDF's own page limit). */
export const MAX_PLAN_POINTS = 14400;
