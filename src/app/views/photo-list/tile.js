// One tile of the photo list: preview with badge and marks overlay, caption, tool row.
import { drawPreview } from '../../formats/index.js';
import { captureTimeOf } from '../../media/index.js';
import { state, MAX_CAPTION, clampCaption, displayDate, NO_DATE } from '../../model/index.js';
import { icon } from '../frame/icons.js';
import { move, removePhoto } from './commands.js';
import { tileDrag, TILE_DRAG_TYPE, endDrag } from './drag.js';
import { displayCopy } from './display-thumb.js';
import { bindTileSelection } from './selection-input.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */

/**
 * What "Markieren" does; the marking editor installs itself here.
 * @type {{ openEditor: ((item: PhotoItem) => void) | null }}
 */
export const tileHooks = { openEditor: null };

/** @type {HTMLLIElement | null} */
let prototype = null;

/**
 * The parts of a tile that carry its number, found once when it is built, and the number
 * they show (0 until the first numbering).
 * @typedef {{ shown: number, number: HTMLElement, preview: HTMLElement, caption: HTMLElement, remove: HTMLElement, pick: HTMLElement }} NumberedParts
 * @type {WeakMap<HTMLElement, NumberedParts>}
 */
const numbered = new WeakMap();

/**
 * Writes the numbered texts of a tile; a tile that already shows `n` is not touched, so that
 * a change near the end of a long list leaves the tiles before it alone.
 * @param {HTMLElement} tile
 * @param {number} n
 * @param {string} badge the badge's text for `n`
 */
export function numberTile(tile, n, badge) {
  const parts = numbered.get(tile);
  if (!parts || parts.shown === n) return;
  parts.shown = n;
  parts.number.textContent = badge;
  tile.setAttribute('aria-label', `Foto ${n}`);
  parts.preview.setAttribute('aria-label', `Foto ${n} verschieben`);
  parts.caption.setAttribute('aria-label', `Bildunterschrift Foto ${n}`);
  parts.remove.title = `Foto ${n} entfernen`;
  parts.remove.setAttribute('aria-label', `Foto ${n} entfernen`);
  parts.pick.title = `Foto ${n} auswählen`;
  parts.pick.setAttribute('aria-label', `Foto ${n} auswählen`);
}

/** The tile's markup, built once and cloned for every tile. */
function template() {
  if (prototype) return prototype;
  const li = document.createElement('li');
  li.className = 'tile';
  li.innerHTML = `
<div class="preview" tabindex="0" draggable="true" role="group"
     aria-keyshortcuts="Alt+ArrowLeft Alt+ArrowRight" aria-describedby="instructions">
  <img class="thumb" alt="" draggable="false" loading="lazy" decoding="async">
  <canvas class="marks" width="1" height="1" aria-hidden="true" hidden></canvas>
  <span class="badge"><span class="number"></span></span>
</div>
<textarea class="caption" rows="2" placeholder="Bildunterschrift …"></textarea>
<span class="caption-count" hidden></span>
<div class="tools">
  <span class="date"><span class="date-text"></span></span>
  <button type="button" class="mark">Markieren</button>
  <button type="button" class="remove"></button>
</div>
<span class="pick"><input type="checkbox" class="pick-box" tabindex="-1"><span class="pick-mark" aria-hidden="true"></span></span>`;
  li.querySelector('.badge').prepend(icon('grip'));
  li.querySelector('.date').prepend(icon('calendar'));
  li.querySelector('.mark').prepend(icon('pen'));
  li.querySelector('.remove').append(icon('trash'));
  li.querySelector('.pick-mark').append(icon('check'));
  /** @type {HTMLTextAreaElement} */ (li.querySelector('.caption')).maxLength = MAX_CAPTION;
  prototype = li;
  return li;
}

/** From this length on, the caption's length shows below it: the field stops at the limit. */
export const CAPTION_NEAR = MAX_CAPTION - 20;

/** Tells the counters of the tiles apart for `aria-describedby`. */
let captionCounters = 0;

/**
 * Shows the caption's length against the limit ("172/180") once it comes near, and hides it again
 * below; the field's description names it while it shows.
 * @param {HTMLElement} tile
 */
export function showCaptionCount(tile) {
  const caption = /** @type {HTMLTextAreaElement | null} */ (tile.querySelector('.caption'));
  const counter = /** @type {HTMLElement | null} */ (tile.querySelector('.caption-count'));
  if (caption && counter) showCaptionLength(caption, counter);
}

/**
 * The same for any caption field and its counter.
 * @param {HTMLTextAreaElement} caption
 * @param {HTMLElement} counter
 */
export function showCaptionLength(caption, counter) {
  const length = caption.value.length;
  const near = length >= CAPTION_NEAR;
  if (counter.hidden === near) {
    counter.hidden = !near;
    if (near) caption.setAttribute('aria-describedby', counter.id);
    else caption.removeAttribute('aria-describedby');
  }
  counter.classList.toggle('full', length >= MAX_CAPTION);
  const text = near ? `${length}/${MAX_CAPTION}` : '';
  if (counter.textContent !== text) counter.textContent = text;
}

/**
 * The display copy each thumbnail image shows, when it shows one, and the thumbnail it was made of.
 * @type {WeakMap<HTMLImageElement, { url: string, thumb: Blob }>}
 */
const copies = new WeakMap();
/** Images whose display copy is being made. @type {WeakSet<HTMLImageElement>} */
const making = new WeakSet();

/**
 * Lets go of the display copy an image shows.
 * @param {HTMLImageElement} img
 */
export function releaseCopy(img) {
  const copy = copies.get(img);
  if (!copy) return;
  copies.delete(img);
  URL.revokeObjectURL(copy.url);
}

/**
 * After the window grew (or moved to a denser screen): tiles whose copy is now too small show
 * the kept thumbnail again, and a new copy is made from it as it loads.
 * @param {readonly PhotoItem[]} photos
 */
export function refreshCopies(photos) {
  const ratio = window.devicePixelRatio || 1;
  // The columns are equal, so every preview has the first one's size: measured once, rather
  // than laying out each tile out of view.
  const first = /** @type {HTMLElement | null} */ (photos[0]?.tile?.querySelector('.preview') ?? null);
  if (!first) return;
  const width = first.clientWidth * ratio;
  const height = first.clientHeight * ratio;
  for (const item of photos) {
    const img = /** @type {HTMLImageElement | null} */ (item.tile?.querySelector('img.thumb') ?? null);
    if (!img || !copies.has(img) || !img.naturalWidth) continue;
    if (Math.min(width / img.naturalWidth, height / img.naturalHeight) > 1.01) showThumb(item, img);
  }
}

/**
 * Shows the item's thumbnail in its tile; the marks are drawn again once it has loaded.
 * @param {PhotoItem} item
 * @param {HTMLImageElement | null} [img]
 */
export function showThumb(item, img = item.tile?.querySelector('img.thumb') ?? null) {
  if (!img) return;
  if (item.url) URL.revokeObjectURL(item.url);
  item.url = URL.createObjectURL(item.thumb);
  img.src = item.url;
  releaseCopy(img);
}

/**
 * Once the kept thumbnail has loaded into a tile (the engine loads it when the tile comes near
 * the view), the tile shows a copy at its own size instead. Resolves to whether it does; the
 * marks are drawn for the picture shown in the end, once.
 * @param {PhotoItem} item
 * @param {HTMLLIElement} tile
 * @param {HTMLImageElement} img
 * @returns {Promise<boolean>}
 */
async function showAtSize(item, tile, img) {
  const thumb = item.thumb;
  const box = /** @type {HTMLElement} */ (img.parentElement);
  making.add(img);
  let blob = null;
  try {
    // Drawn from the image the tile has loaded: no second decode of the thumbnail's bytes.
    await img.decode();
    if (img.getAttribute('src') === item.url) {
      blob = await displayCopy(img, img.naturalWidth, img.naturalHeight, thumb.type, box.clientWidth, box.clientHeight,
        window.devicePixelRatio || 1);
    }
  } catch {
    // Not decodable as shown: the tile keeps showing the thumbnail itself.
  } finally {
    making.delete(img);
  }
  if (!blob || item.tile !== tile || item.thumb !== thumb || img.getAttribute('src') !== item.url) return false;
  const url = URL.createObjectURL(blob);
  copies.set(img, { url, thumb });
  img.src = url;
  return true;
}

/** @type {WeakMap<HTMLElement, string>} what a tile's date line says of the date */
const dateTitles = new WeakMap();

/**
 * The tooltip of the tile's date line: the date, and the plan the photo's position lies on.
 * @param {PhotoItem} item
 */
export function showPlace(item) {
  const tile = item.tile;
  const date = /** @type {HTMLElement | null} */ (tile?.querySelector('.date') ?? null);
  if (!tile || !date) return;
  const position = state.positionOf(item);
  const title = dateTitles.get(tile) ?? '';
  date.title = position ? `${title}\nAuf Plan ${position.plan.name}` : title;
}

/**
 * Builds the tile of an item, stores it and a fresh display handle in the item and returns
 * the tile; the caller inserts it. Numbered texts stay empty until `renumber()`.
 * @param {PhotoItem} item
 * @returns {HTMLLIElement}
 */
export function createTile(item) {
  const tile = /** @type {HTMLLIElement} */ (template().cloneNode(true));
  item.tile = tile;
  const preview = /** @type {HTMLElement} */ (tile.querySelector('.preview'));
  const img = /** @type {HTMLImageElement} */ (tile.querySelector('.thumb'));
  const caption = /** @type {HTMLTextAreaElement} */ (tile.querySelector('.caption'));
  const number = /** @type {HTMLElement} */ (tile.querySelector('.number'));
  const remove = /** @type {HTMLElement} */ (tile.querySelector('.remove'));
  const pick = /** @type {HTMLInputElement} */ (tile.querySelector('.pick-box'));
  numbered.set(tile, { shown: 0, number, preview, caption, remove, pick });

  caption.value = item.caption ?? '';
  /** @type {HTMLElement} */ (tile.querySelector('.caption-count')).id = `caption-count-${(captionCounters += 1)}`;
  showCaptionCount(tile);
  // All edits of one visit of the field are one step to undo.
  /** @type {object | null} */
  let visit = null;
  caption.addEventListener('focus', () => {
    visit = {};
  });
  caption.addEventListener('blur', () => {
    visit = null;
  });
  caption.addEventListener('input', () => {
    const text = clampCaption(caption.value);
    // The field's own limit may count line breaks differently; a longer caption would make
    // the project file unreadable.
    if (text !== caption.value) caption.value = text;
    showCaptionCount(tile);
    state.setCaption(item, text, visit ?? {});
  });

  const date = /** @type {HTMLElement} */ (tile.querySelector('.date'));
  const dateText = /** @type {HTMLElement} */ (tile.querySelector('.date-text'));
  if (item.date) {
    const shown = displayDate(item.date);
    dateText.textContent = shown;
    dateTitles.set(tile, 'Aufnahmedatum');
    // The time is read from the photo's bytes, later; only this tile of the item takes it.
    captureTimeOf(item.blob, item.date).then((time) => {
      if (!time || item.tile !== tile) return;
      dateTitles.set(tile, `Aufgenommen am ${shown} um ${time} Uhr`);
      showPlace(item);
    });
  } else {
    dateText.textContent = NO_DATE;
    dateTitles.set(tile, 'Kein Aufnahmedatum gefunden');
  }
  showPlace(item);

  img.onload = () => {
    if (item.tile !== tile) return;
    if (copies.has(img) || making.has(img) || img.getAttribute('src') !== item.url) drawPreview(item);
    else showAtSize(item, tile, img).then((shown) => {
      if (!shown && item.tile === tile) drawPreview(item);
    });
  };
  showThumb(item, img);

  preview.addEventListener('dragstart', (event) => {
    if (!event.dataTransfer) return;
    endDrag();
    tileDrag.item = item;
    event.dataTransfer.setData(TILE_DRAG_TYPE, 'photo');
    event.dataTransfer.effectAllowed = 'move';
    tile.classList.add('dragging');
  });
  preview.addEventListener('dragend', () => endDrag());

  tile.addEventListener('keydown', (event) => {
    if (!event.altKey || (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight')) return;
    if (event.target === caption) return;
    event.preventDefault();
    const from = state.photos.indexOf(item);
    if (from < 0) return;
    move(item, event.key === 'ArrowLeft' ? from - 1 : from + 1);
  });

  bindTileSelection(item, tile, preview, pick);
  tile.querySelector('.mark').addEventListener('click', () => tileHooks.openEditor?.(item));
  remove.addEventListener('click', () => removePhoto(item));
  return tile;
}
