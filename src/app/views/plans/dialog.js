// The dialog "Pläne": the plans of the project with their names, the one shown, and
// "Übernehmen" as one step of the project or "Abbrechen" with nothing changed.
import { state, cleanText, planNameOK } from '../../model/index.js';
import { announce } from '../../shell/index.js';
import { draft, plansDialog, startDraft, dropDraft, draftResult } from './state.js';
import { showPlan, releasePictures, planStage } from './drawing.js';
import { fillChoice, showChoice, clearChoice } from './photo-choice.js';
import { newPlanSession } from './plan-file.js';
import { endPlanDrag } from './pointer.js';
import { note } from './note.js';

/** @typedef {import('../../model/photo-item.js').Plan} Plan */
/** @typedef {import('./state.js').DraftPlan} DraftPlan */

export const NAME_NEEDED = 'Ein Plan braucht einen Namen.';

/** @param {string} id */
const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));
const nameField = () => /** @type {HTMLInputElement} */ (byId('plan-name'));

/** The tabs of the plans, when there are several. */
function showTabs() {
  const tabs = byId('plan-tabs');
  const several = draft.plans.length > 1;
  tabs.hidden = !several;
  tabs.replaceChildren(...(several ? draft.plans : []).map((plan, i) => {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.className = 'plan-tab';
    tab.setAttribute('role', 'tab');
    tab.id = `plan-tab-${i + 1}`;
    const shown = plan === draft.shown;
    tab.setAttribute('aria-selected', String(shown));
    tab.setAttribute('aria-controls', 'plan-stage');
    tab.tabIndex = shown ? 0 : -1;
    tab.textContent = plan.name;
    // A long name is cut on the tab; the tooltip shows it whole.
    tab.title = plan.name;
    tab.addEventListener('click', () => showDraftPlan(plan));
    return tab;
  }));
}

/** Shows the plan shown with its name, or the empty state. */
function render() {
  const plan = draft.shown;
  showTabs();
  byId('plan-row').hidden = !plan;
  byId('plan-stage').hidden = !plan;
  byId('plans-empty').hidden = Boolean(plan);
  byId('plan-help').hidden = !plan;
  const field = nameField();
  if (plan && field.value !== plan.name) field.value = plan.name;
  planStage()?.setAttribute('aria-label', plan ? `Plan ${plan.name}` : 'Plan');
  showPlan();
  showChoice();
}

/** @param {DraftPlan} plan */
function showDraftPlan(plan) {
  if (draft.shown === plan) return;
  draft.shown = plan;
  render();
}

/**
 * A plan read from its file joins the draft and is shown.
 * @param {Plan} plan
 */
export function addDraftPlan(plan) {
  const entry = { source: plan, name: plan.name };
  draft.plans.push(entry);
  draft.shown = entry;
  render();
  note(`Plan „${entry.name}“ hinzugefügt.`);
  nameField().focus();
}

/** "Plan entfernen": the plan shown leaves the draft with the positions on it. */
function removeShownPlan() {
  const plan = draft.shown;
  if (!plan) return;
  const at = draft.plans.indexOf(plan);
  draft.plans.splice(at, 1);
  for (const [item, position] of draft.positions) if (position.plan === plan) draft.positions.delete(item);
  draft.shown = draft.plans[Math.min(at, draft.plans.length - 1)] ?? null;
  render();
  note(`Plan „${plan.name}“ entfernt.`);
  (draft.shown ? byId('remove-plan') : byId('add-plan')).focus();
}

/**
 * The name as typed, cleaned; the draft takes it when it is one. On leaving the field an empty
 * name goes back to the one before.
 * @param {boolean} leaving
 */
function takeName(leaving) {
  const plan = draft.shown;
  if (!plan) return;
  const field = nameField();
  const name = cleanText(field.value, true).trim();
  if (name && planNameOK(name)) {
    plan.name = name;
    if (leaving) field.value = name;
  } else if (leaving) {
    field.value = plan.name;
    note(NAME_NEEDED);
    return;
  }
  showTabs();
  planStage()?.setAttribute('aria-label', `Plan ${plan.name}`);
  showChoice();
}

/** Opens the dialog on a draft of the project's plans and positions. */
export function openPlans() {
  const dialog = plansDialog();
  if (!dialog || dialog.open) return;
  newPlanSession();
  startDraft();
  note('');
  fillChoice();
  dialog.showModal();
  render();
  (draft.shown ? planStage() : byId('add-plan'))?.focus();
}

/** However the dialog closes: the draft and the pictures shown go. */
function letGo() {
  newPlanSession();
  endPlanDrag();
  dropDraft();
  releasePictures();
  clearChoice();
}

/** "Übernehmen": the draft becomes the project's plans and positions, as one step. */
export function applyPlans() {
  const dialog = plansDialog();
  if (!dialog?.open) return;
  takeName(true);
  const { plans, names, positions } = draftResult();
  const changed = state.setPlans(plans, positions, names);
  dialog.close();
  letGo();
  if (changed) announce('Pläne übernommen.');
}

/** "Abbrechen", the close button and Esc: nothing changes. */
export function cancelPlans() {
  plansDialog()?.close();
  letGo();
}

export function bindPlansDialog() {
  const dialog = plansDialog();
  if (!dialog) return;
  byId('plans-button').addEventListener('click', openPlans);
  byId('apply-plans').addEventListener('click', applyPlans);
  for (const id of ['cancel-plans', 'close-plans']) byId(id).addEventListener('click', cancelPlans);
  byId('remove-plan').addEventListener('click', removeShownPlan);
  const field = nameField();
  field.addEventListener('input', () => takeName(false));
  field.addEventListener('change', () => takeName(true));
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      takeName(true);
    }
  });
  // Left and Right move between the tabs, as in any tab list.
  byId('plan-tabs').addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    const at = draft.shown ? draft.plans.indexOf(draft.shown) : -1;
    const next = draft.plans[(at + (event.key === 'ArrowLeft' ? -1 : 1) + draft.plans.length) % draft.plans.length];
    if (!next) return;
    event.preventDefault();
    showDraftPlan(next);
    /** @type {HTMLElement | null} */ (byId('plan-tabs').querySelector('[aria-selected="true"]'))?.focus();
  });
  // Esc, or the engine closing the dialog any other way: dropped as by "Abbrechen".
  dialog.addEventListener('close', () => {
    if (!dialog.open) letGo();
  });
}
