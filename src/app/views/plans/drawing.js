// The plan shown: its picture fitted into the area, and each photo's position on it drawn as a
// numbered circle with a wedge toward its view direction.
import { MARKER_RED, MARKER_UNDER, markerShape } from '../../model/index.js';
import { draft, photoNumber } from './state.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */

const SVG = 'http://www.w3.org/2000/svg';

const HALO = 'rgba(255, 255, 255, 0.8)';

/** The circle's radius on screen, in CSS pixels. */
export const MARKER_RADIUS = 12;

export const planStage = () => /** @type {HTMLElement | null} */ (document.getElementById('plan-stage'));
const planPicture = () => /** @type {HTMLImageElement | null} */ (document.getElementById('plan-picture'));
const planMarks = () => /** @type {SVGSVGElement | null} */ (/** @type {unknown} */ (document.getElementById('plan-marks')));

/** @type {Map<Plan, string>} display handles of the pictures shown while the dialog is open */
const urls = new Map();

/** @param {Plan} plan */
function urlOf(plan) {
  let url = urls.get(plan);
  if (!url) {
    url = URL.createObjectURL(plan.picture);
    urls.set(plan, url);
  }
  return url;
}

/** Lets go of every picture's display handle; the dialog has closed. */
export function releasePictures() {
  for (const url of urls.values()) URL.revokeObjectURL(url);
  urls.clear();
  const img = planPicture();
  img?.removeAttribute('src');
}

/** Sizes the plan on screen: the whole plan in the area, enlarged or reduced, proportions kept. */
export function fitPlan() {
  const stage = planStage();
  const area = stage?.parentElement;
  const plan = draft.shown?.source;
  if (!stage || !area || !plan) return;
  const style = getComputedStyle(area);
  const width = area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = area.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const scale = Math.min(width / plan.width, height / plan.height);
  if (!(scale > 0)) return;
  stage.style.width = `${Math.max(1, Math.floor(plan.width * scale))}px`;
  stage.style.height = `${Math.max(1, Math.floor(plan.height * scale))}px`;
  drawMarkers();
}

/**
 * An SVG element with its attributes.
 * @param {string} name
 * @param {Record<string, string | number>} attributes
 */
function svg(name, attributes) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
  return element;
}

/** Draws the positions on the plan shown; the chosen photo's last, on top, with a ring. */
export function drawMarkers() {
  const stage = planStage();
  const layer = planMarks();
  if (!stage || !layer) return;
  const width = stage.clientWidth;
  const height = stage.clientHeight;
  layer.setAttribute('viewBox', `0 0 ${Math.max(1, width)} ${Math.max(1, height)}`);
  const here = [...draft.positions].filter(([, position]) => position.plan === draft.shown);
  here.sort(([a], [b]) => Number(a === draft.chosen) - Number(b === draft.chosen) || photoNumber(a) - photoNumber(b));
  const marks = here.map(([item, position]) => {
    const { cx, cy, r, wedge } = markerShape(position, width, height, MARKER_RADIUS);
    const n = photoNumber(item);
    const group = svg('g', { class: item === draft.chosen ? 'plan-marker chosen' : 'plan-marker', 'data-photo': n });
    if (item === draft.chosen) {
      group.append(
        svg('circle', { class: 'plan-marker-ring-under', cx, cy, r: r + 6 }),
        svg('circle', { class: 'plan-marker-ring', cx, cy, r: r + 6 }),
      );
    }
    const points = wedge.map(([x, y]) => `${x},${y}`).join(' ');
    // A light halo under the dark outline keeps the marker apart from a dark plan too.
    const halo = { fill: 'none', stroke: HALO, 'stroke-width': 5.5, 'stroke-linejoin': 'round' };
    const shape = { fill: MARKER_RED, stroke: MARKER_UNDER, 'stroke-width': 2.5, 'stroke-linejoin': 'round' };
    group.append(
      svg('polygon', { ...halo, points }),
      svg('circle', { ...halo, cx, cy, r }),
      svg('polygon', { ...shape, points }),
      svg('circle', { ...shape, cx, cy, r }),
    );
    const label = svg('text', { x: cx, y: cy, 'text-anchor': 'middle', 'dominant-baseline': 'central', class: 'plan-marker-number' });
    // Three digits fit the circle a size smaller.
    if (n >= 100) label.classList.add('long');
    label.textContent = String(n);
    group.append(label);
    return group;
  });
  layer.replaceChildren(...marks);
}

/** Shows the draft's plan shown (its picture and positions), or nothing. */
export function showPlan() {
  const img = planPicture();
  const plan = draft.shown?.source;
  if (!img) return;
  if (!plan) {
    img.removeAttribute('src');
    planMarks()?.replaceChildren();
    return;
  }
  const url = urlOf(plan);
  if (img.getAttribute('src') !== url) img.src = url;
  fitPlan();
}

/** Refits whenever the area changes size (window resized, dialog opened). */
export function watchPlanArea() {
  const area = planStage()?.parentElement;
  if (!area || typeof ResizeObserver !== 'function') return;
  new ResizeObserver(() => fitPlan()).observe(area);
}
