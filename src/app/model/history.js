// The undo history of one project: a list of steps, a position in it and the saved point.
// Pure: what a step holds and how it is applied is the model's business.

/** Steps kept; older ones are dropped. */
export const HISTORY_LIMIT = 300;

/**
 * @template S
 * @typedef {object} History
 * @property {(step: S, combine?: (top: S, step: S) => S | null) => S} record adds a step after
 *   the position and drops the steps that could have been redone; with `combine`, a step that
 *   continues the top one is merged into it (the result of `combine`, or a new step for null)
 * @property {() => S | null} undo the step to take back, moving the position before it
 * @property {() => S | null} redo the step to do again, moving the position behind it
 * @property {() => S | null} top the step just before the position
 * @property {() => S | null} next the step just behind the position, the one `redo` would do again
 * @property {() => void} save makes the position the saved point
 * @property {() => boolean} atSaved the position is the saved point
 * @property {() => boolean} canUndo
 * @property {() => boolean} canRedo
 * @property {() => number} size steps held
 * @property {(unsaved?: boolean) => void} clear a new history: no steps, saved at the start, or
 *   with `unsaved` a start that no file holds
 */

/**
 * @template S
 * @param {number} [limit]
 * @returns {History<S>}
 */
export function createHistory(limit = HISTORY_LIMIT) {
  /** @type {S[]} */
  let steps = [];
  /** Steps before this index are done. */
  let at = 0;
  /** Position of the saved point; -1 once it can no longer be reached. */
  let saved = 0;

  return {
    record(step, combine) {
      if (at < steps.length) {
        steps.length = at;
        if (saved > at) saved = -1;
      }
      // A step is never merged into the saved point: the saved state must stay reachable.
      if (combine && at > 0 && saved !== at) {
        const merged = combine(steps[at - 1], step);
        if (merged) {
          steps[at - 1] = merged;
          return merged;
        }
      }
      steps.push(step);
      at += 1;
      if (steps.length > limit) {
        steps.shift();
        at -= 1;
        saved = saved > 0 ? saved - 1 : -1;
      }
      return step;
    },
    undo() {
      if (at === 0) return null;
      at -= 1;
      return steps[at];
    },
    redo() {
      if (at === steps.length) return null;
      at += 1;
      return steps[at - 1];
    },
    top: () => (at > 0 ? steps[at - 1] : null),
    next: () => (at < steps.length ? steps[at] : null),
    save() {
      saved = at;
    },
    atSaved: () => saved === at,
    canUndo: () => at > 0,
    canRedo: () => at < steps.length,
    size: () => steps.length,
    clear(unsaved = false) {
      steps = [];
      at = 0;
      saved = unsaved ? -1 : 0;
    },
  };
}
