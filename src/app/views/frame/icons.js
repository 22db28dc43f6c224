// The icon set: 24 × 24 line drawings, one path each, stroked in the text colour.

const SVG = 'http://www.w3.org/2000/svg';

/** Path data of every icon, by name. */
export const ICONS = {
  new: 'M6 3h8l5 5v13H5V3h1m8 0v6h5M9 15h6m-3-3v6',
  open: 'M3 19V5h7l2 3h7v3M3 19l3-8h16l-3 8H3Z',
  save: 'M4 3h13l4 4v14H3V3h1m3 0v6h9V3M7 21v-8h10v8',
  saveAs: 'M10 21H3V3h1m3 0v6h9V3M4 3h13l4 4v2M7 21v-8h5M13 21v-3l6-6 3 3-6 6h-3Z',
  moon: 'M20.5 14A9 9 0 0 1 10 3.5 9 9 0 1 0 20.5 14Z',
  sun: 'M12 2v2m0 16v2M2 12h2m16 0h2M5 5l1 1m12 12 1 1M5 19l1-1M18 6l1-1M17 12a5 5 0 1 1-10 0 5 5 0 0 1 10 0Z',
  info: 'M22 12a10 10 0 1 1-20 0 10 10 0 1 1 20 0ZM12 11v6m0-10v.4',
  image: 'M3 4h18v16H3zM3 16l6-6 7 7m-2-2 3-3 4 4M16 8h.1',
  x: 'M6 6l12 12M6 18 18 6',
  two: 'M3 3h18v7H3zM3 14h18v7H3z',
  four: 'M3 3h7v7H3zM14 3h7v7h-7zM3 14h7v7H3zM14 14h7v7h-7z',
  export: 'M12 3v12m-5-5 5 5 5-5M4 15v5h16v-5',
  demo: 'M8 3h13v13H8zM3 8v13h13M8 13l4-4 3 3 2-2 4 4',
  originals: 'M3 19V5h7l2 3h9v11H3ZM12 10v6m-3-3 3 3 3-3',
  plus: 'M12 4v16M4 12h16',
  grip: 'M8 5h.2M15 5h.2M8 12h.2M15 12h.2M8 19h.2M15 19h.2',
  calendar: 'M4 5h16v16H4zM4 10h16M8 3v4m8-4v4',
  pen: 'M4 16 17 3l4 4L8 20l-5 1zM14 6l4 4',
  trash: 'M3 6h18M9 6V3h6v3m4 0-1 15H6L5 6m5 4v7m4-7v7',
  arrow: 'M4 20 20 4M9 4h11v11',
  ellipse: 'M22 12a10 7.5 0 1 1-20 0 10 7.5 0 0 1 20 0Z',
  rect: 'M3 5h18v14H3z',
  number: 'M21 12a9 9 0 1 1-18 0 9 9 0 0 1 18 0ZM10 9l2-1.5V16.5',
  label: 'M3 6h18v10H9l-4 4v-4H3zM7 11h10',
  freehand: 'M3 17c3-9 6-9 7-4s3 6 5 1 4-6 6-3',
  redact: 'M3 5h18v14H3zM3 9h18M3 13h18M3 17h18',
  undo: 'M4 10h10a6 6 0 0 1 0 12h-2M9 5l-5 5 5 5',
  redo: 'M20 10H10a6 6 0 0 0 0 12h2M15 5l5 5-5 5',
  turnLeft: 'M4 3v6h6M4.5 9A8.5 8.5 0 1 1 5 16',
  turnRight: 'M20 3v6h-6M19.5 9A8.5 8.5 0 1 0 19 16',
  check: 'M3 12l6 6L21 5',
  blocks: 'M4 5h16M4 10h11M4 15h16M4 20h8',
  up: 'M6 15l6-6 6 6',
  down: 'M6 9l6 6 6-6',
  left: 'M15 6l-6 6 6 6',
  right: 'M9 6l6 6-6 6',
  plan: 'M3 4h18v16H3zM12 4v6m0 4v6M3 12h5m8 0h5',
  sort: 'M6 4v16m-3-3 3 3 3-3M21.5 9a5.5 5.5 0 1 1-11 0 5.5 5.5 0 0 1 11 0ZM16 6v3l2 1.5M12 19h9',
};

/** @typedef {keyof typeof ICONS} IconName */

/**
 * A new icon element; hidden from assistive technology.
 * @param {string} name
 * @returns {SVGSVGElement}
 */
export function icon(name) {
  const d = ICONS[/** @type {IconName} */ (name)];
  if (!d) throw new Error(`unknown icon ${name}`);
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('class', `icon icon-${name}`);
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  svg.setAttribute('fill', 'none');
  svg.setAttribute('stroke', 'currentColor');
  svg.setAttribute('stroke-width', name === 'grip' ? '3.2' : '1.9');
  svg.setAttribute('stroke-linecap', 'round');
  svg.setAttribute('stroke-linejoin', 'round');
  const path = document.createElementNS(SVG, 'path');
  path.setAttribute('d', d);
  svg.append(path);
  return svg;
}

/**
 * Puts `name`'s icon before the element's text, replacing any icon it already has.
 * @param {Element} element
 * @param {string} name
 */
export function setIcon(element, name) {
  for (const old of element.querySelectorAll(':scope > svg.icon')) old.remove();
  element.prepend(icon(name));
  if (element instanceof HTMLElement || element instanceof SVGElement) element.dataset.icon = name;
}

/**
 * Gives every element under `root` that names an icon (`data-icon`) that icon, also inside
 * templates.
 * @param {ParentNode} [root]
 */
export function applyIcons(root = document) {
  for (const element of root.querySelectorAll('[data-icon]')) {
    setIcon(element, /** @type {HTMLElement} */ (element).dataset.icon);
  }
  for (const template of root.querySelectorAll('template')) applyIcons(template.content);
}
