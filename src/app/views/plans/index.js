// The dialog "Pläne": plans of the project and the photos' positions on them.
import { bindPlansDialog, addDraftPlan } from './dialog.js';
import { planStage, watchPlanArea } from './drawing.js';
import { bindPhotoChoice } from './photo-choice.js';
import { bindPlanPointer } from './pointer.js';
import { bindPlanKeys } from './keyboard.js';
import { bindPlanFile, choosePlanFile } from './plan-file.js';
import { bindPageQuestion } from './page-question.js';
import { choose } from './positions.js';

export { openPlans, applyPlans, cancelPlans } from './dialog.js';
export { choosePage } from './page-question.js';

/** Wires the dialog's controls and the button that opens it; once at start. */
export function bindPlans() {
  const stage = planStage();
  if (!stage) return;
  bindPlansDialog();
  bindPageQuestion();
  bindPhotoChoice(choose);
  bindPlanPointer(stage);
  bindPlanKeys(stage);
  watchPlanArea();
  bindPlanFile(addDraftPlan);
  document.getElementById('add-plan')?.addEventListener('click', choosePlanFile);
}
