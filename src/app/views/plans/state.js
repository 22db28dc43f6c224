// The plans dialog's draft: the plans and the photos' positions as they will be on "Übernehmen".
// Nothing here touches the project until then.
import { state } from '../../model/index.js';

/** @typedef {import('../../model/photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('../../model/photo-item.js').Plan} Plan */

/**
 * A plan in the draft: the plan taken in, and its name as edited.
 * @typedef {{ source: Plan, name: string }} DraftPlan
 */

/**
 * A photo's position in the draft, on one of the draft's plans.
 * @typedef {{ plan: DraftPlan, x: number, y: number, angle: number }} DraftPosition
 */

export const draft = {
  /** @type {DraftPlan[]} */
  plans: [],
  /** @type {Map<PhotoItem, DraftPosition>} at most one position per photo */
  positions: new Map(),
  /** @type {DraftPlan | null} the plan shown */
  shown: null,
  /** @type {PhotoItem | null} the photo chosen in "Fotos" */
  chosen: null,
};

/** The dialog element. */
export const plansDialog = () => /** @type {HTMLDialogElement | null} */ (document.getElementById('plans'));

/** Fills the draft from the project. */
export function startDraft() {
  draft.plans = state.plans.map((plan) => ({ source: plan, name: plan.name }));
  draft.positions = new Map();
  for (const item of state.photos) {
    const position = state.positionOf(item);
    const plan = position && draft.plans.find((p) => p.source === position.plan);
    if (position && plan) draft.positions.set(item, { plan, x: position.x, y: position.y, angle: position.angle });
  }
  draft.shown = draft.plans[0] ?? null;
  draft.chosen = state.photos[0] ?? null;
}

/** Forgets the draft. */
export function dropDraft() {
  draft.plans = [];
  draft.positions = new Map();
  draft.shown = null;
  draft.chosen = null;
}

/**
 * The photo's number as the list and the report show it.
 * @param {PhotoItem} item
 */
export const photoNumber = (item) => state.photos.indexOf(item) + 1;

/**
 * The position of the chosen photo when it lies on the plan shown.
 * @returns {DraftPosition | null}
 */
export function chosenHere() {
  const position = draft.chosen ? draft.positions.get(draft.chosen) : undefined;
  return position && position.plan === draft.shown ? position : null;
}

/**
 * The draft as the project takes it: each plan with its name as edited, and every listed
 * photo's position or none.
 */
export function draftResult() {
  /** @type {Map<PhotoItem, import('../../model/photo-item.js').PlanPosition | null>} */
  const positions = new Map();
  for (const item of state.photos) {
    const position = draft.positions.get(item);
    const plan = position && draft.plans.includes(position.plan) ? position.plan.source : null;
    positions.set(item, position && plan ? { plan, x: position.x, y: position.y, angle: position.angle } : null);
  }
  return { plans: draft.plans.map((plan) => plan.source), names: draft.plans.map((plan) => plan.name), positions };
}
