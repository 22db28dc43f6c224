// The number of pages a report will have: the cover page, the plan pages, the photo pages and the
// photo index, counted with the report's own layout, so that the page estimate beside
// "PDF-Ausgabe" is the count the report prints in "Seite k von N".
import { typography } from './typography.js';
import { sheet, header } from './layout.js';
import { indexPageCount } from './photo-index.js';

/** Stands in for the logo: the header's height depends on whether there is one, not on its size. */
const SOME_LOGO = Object.freeze({ id: 0, w: 1, h: 1 });

/**
 * @param {{ project?: string, location?: string, date?: string, author?: string }} fields the
 *   project data as the report's header shows them
 * @param {{ photos: number, perPage?: number, cover?: boolean, index?: boolean, logo?: boolean, plans?: number }} report
 *   `plans`: the plans that get a page, those with at least one photo's position
 * @returns {number}
 */
export function reportPageCount(fields, { photos, perPage, cover = false, index = false, logo = false, plans = 0 }) {
  const per = perPage === 4 ? 4 : 2;
  // The index rows start below the header, whose height follows the project data.
  const indexPages = index ? indexPageCount(photos, header(sheet(typography()), fields, logo ? SOME_LOGO : null)) : 0;
  return (cover ? 1 : 0) + plans + Math.ceil(photos / per) + indexPages;
}
