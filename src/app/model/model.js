// The open project: photos, logo, project data, output options and the two flags, the only
// operations that change them, their undo history and one change subscription. No DOM: views
// listen and write through these operations.
import { HEADER_KEYS } from './text-rules.js';
import { clampCaption } from './labels.js';
import { normalOptions } from './options.js';
import { createHistory } from './history.js';
import { listedPosition } from './plans.js';

/** @typedef {import('./photo-item.js').PhotoItem} PhotoItem */
/** @typedef {import('./photo-item.js').ProjectHeader} ProjectHeader */
/** @typedef {import('./photo-item.js').OutputOptions} OutputOptions */
/** @typedef {import('./photo-item.js').ProjectData} ProjectData */
/** @typedef {import('./photo-item.js').Plan} Plan */
/** @typedef {import('./photo-item.js').PlanPosition} PlanPosition */
/** @typedef {{ blob: Blob, src: string }} LogoImage */
/** @typedef {'project' | 'location' | 'date' | 'author'} HeaderKey */

/**
 * Why a change happened: an edit, or taking a step back or forward in the history.
 * @typedef {'edit' | 'undo' | 'redo'} ChangeCause
 */

/**
 * What a listener of `subscribe` receives after the model has changed; it reads the new values
 * from the model. Kinds:
 * - `add` {item, at}: the photo was inserted at index `at` (added, restored, an undone removal);
 *   a batch of added photos gives one record per photo, in order
 * - `remove` {item, at}: the photo left index `at`; several removed at once give one record
 *   per photo, from the back of the list
 * - `move` {item, from, to}: the photo went from index `from` to index `to`
 * - `order` {}: the photos were put in a new order as a whole (sorted); the same photos stay
 * - `caption` {item}: its caption changed; one caption for several photos gives one record
 *   per photo whose caption changed
 * - `marks` {item}: its marks were replaced
 * - `turn` {item}: it was turned: its `turn`, thumbnail and marks were replaced
 * - `field` {key}: one of the four project data texts changed
 * - `options` {}: `perPage`, `quality`, `cover` or `index` changed
 * - `logo` {}: the logo was set or removed
 * - `plans` {}: the plans or the photos' positions on them changed
 * - `replace` {previous}: a whole new project was swapped in (`previous` lists the photos it
 *   replaced); the history starts anew
 * - `preset` {}: project data, logo or options were taken over as they are, without any change
 *   of the project (the remembered data at start); no step, `dirty` untouched
 * - `saved` {}: the project was saved; `dirty` is clear
 * Every record also carries `cause`. `dirty` is up to date before any listener runs.
 * @typedef {(
 *   { kind: 'add' | 'remove', item: PhotoItem, at: number } |
 *   { kind: 'move', item: PhotoItem, from: number, to: number } |
 *   { kind: 'caption' | 'marks' | 'turn', item: PhotoItem } |
 *   { kind: 'field', key: HeaderKey } |
 *   { kind: 'order' | 'options' | 'logo' | 'plans' | 'preset' | 'saved' } |
 *   { kind: 'replace', previous: PhotoItem[] }
 * ) & { cause: ChangeCause }} ProjectChange
 */

/**
 * One step of the history, as `undo`, `redo`, `lastStep` and `nextStep` return it. `group`
 * joins steps of one batch or one visit of a field.
 * @typedef {(
 *   { kind: 'add', entries: { item: PhotoItem, at: number }[] } |
 *   { kind: 'move', item: PhotoItem, from: number, to: number } |
 *   { kind: 'sort', before: PhotoItem[], after: PhotoItem[] } |
 *   { kind: 'remove' | 'restore', item: PhotoItem, at: number } |
 *   { kind: 'removeSeveral' | 'restoreSeveral', entries: { item: PhotoItem, at: number }[] } |
 *   { kind: 'caption', item: PhotoItem, before: string, after: string } |
 *   { kind: 'captions', entries: { item: PhotoItem, before: string }[], after: string } |
 *   { kind: 'marks', item: PhotoItem, before: any[], after: any[] } |
 *   { kind: 'turn', item: PhotoItem, before: TurnedPhoto, after: TurnedPhoto } |
 *   { kind: 'field', key: HeaderKey, before: string, after: string } |
 *   { kind: 'options', before: OutputOptions, after: OutputOptions } |
 *   { kind: 'logo', before: LogoImage | null, after: LogoImage | null } |
 *   { kind: 'plans', before: PlanState, after: PlanState }
 * ) & { group?: unknown }} ProjectStep
 */

/**
 * The plans with their names (in the plans' order) and every photo's position on them (listed
 * or removed photos alike), as one step replaces them. A plan keeps its identity when it is
 * renamed, so positions that removed photos hold stay on it.
 * @typedef {{ plans: Plan[], names: string[], positions: Map<PhotoItem, PlanPosition | null> }} PlanState
 */

/**
 * What turning a photo replaces.
 * @typedef {{ turn: number, thumb: Blob, marks: any[] }} TurnedPhoto
 */

/**
 * Everything needed to build the project again; photo bytes are shared, not copied.
 * @typedef {object} ProjectSnapshot
 * @property {{ blob: Blob, thumb: Blob, date: string, caption: string, marks: any[], name: string, turn: number, position: PlanPosition | null }[]} photos
 * @property {Plan[]} plans
 * @property {LogoImage | null} logo
 * @property {ProjectHeader} header
 * @property {OutputOptions} options
 * @property {boolean} demo
 * @property {boolean} dirty
 */

/** @returns {ProjectHeader} */
const emptyHeader = () => ({ project: '', location: '', date: '', author: '' });

/** @param {any} data @returns {ProjectHeader} */
function headerOf(data) {
  const header = emptyHeader();
  for (const key of HEADER_KEYS) header[key] = typeof data?.[key] === 'string' ? data[key] : '';
  return header;
}

/** @param {OutputOptions} a @param {OutputOptions} b */
const sameOptions = (a, b) => a.perPage === b.perPage && a.quality === b.quality && a.cover === b.cover && a.index === b.index;

/**
 * Steps of one visit of a field, or of one batch, become one step.
 * @param {ProjectStep} top
 * @param {ProjectStep} step
 * @returns {ProjectStep | null}
 */
function combine(top, step) {
  if (step.group === undefined || step.group === null || top.group !== step.group || top.kind !== step.kind) return null;
  if (top.kind === 'add' && step.kind === 'add') {
    top.entries.push(...step.entries);
    return top;
  }
  if (top.kind === 'caption' && step.kind === 'caption' && top.item === step.item) return { ...top, after: step.after };
  if (top.kind === 'field' && step.kind === 'field' && top.key === step.key) return { ...top, after: step.after };
  return null;
}

/**
 * A new, empty project.
 * @param {{ limit?: number }} [settings] steps the history keeps
 */
export function createProject(settings = {}) {
  /** @type {PhotoItem[]} */
  let photos = [];
  /** @type {LogoImage | null} */
  let logo = null;
  let header = emptyHeader();
  let options = normalOptions(null);
  /** @type {Plan[]} */
  let plans = [];
  let dirty = false;
  let demo = false;
  /** @type {import('./history.js').History<ProjectStep>} */
  const history = createHistory(settings.limit);
  /** @type {Set<(change: ProjectChange) => void>} */
  const listeners = new Set();

  /** Every listener hears every change, even when one of them fails. @param {ProjectChange} change */
  function emit(change) {
    let failure = null;
    for (const listener of [...listeners]) {
      try {
        listener(change);
      } catch (error) {
        failure ??= { error };
      }
    }
    if (failure) throw failure.error;
  }

  /** @param {ProjectStep} step */
  function record(step) {
    history.record(step, combine);
    dirty = !history.atSaved();
  }

  // The changes themselves, shared by the edits and the history.

  /** @param {PhotoItem} item @param {number} at @param {ChangeCause} cause */
  function insert(item, at, cause) {
    const index = Math.max(0, Math.min(at, photos.length));
    photos.splice(index, 0, item);
    emit({ kind: 'add', item, at: index, cause });
  }

  /** @param {PhotoItem} item @param {ChangeCause} cause */
  function take(item, cause) {
    const at = photos.indexOf(item);
    if (at < 0) return;
    photos.splice(at, 1);
    emit({ kind: 'remove', item, at, cause });
  }

  /** @param {PhotoItem} item @param {number} to @param {ChangeCause} cause */
  function place(item, to, cause) {
    const from = photos.indexOf(item);
    if (from < 0 || from === to) return;
    photos.splice(from, 1);
    photos.splice(to, 0, item);
    emit({ kind: 'move', item, from, to, cause });
  }

  /**
   * Applies a step forwards, or backwards with `back`.
   * @param {ProjectStep} step
   * @param {boolean} back
   * @param {ChangeCause} cause
   */
  function apply(step, back, cause) {
    switch (step.kind) {
      case 'add':
        if (back) for (const { item } of [...step.entries].reverse()) take(item, cause);
        else for (const { item, at } of step.entries) insert(item, at, cause);
        break;
      case 'move':
        place(step.item, back ? step.from : step.to, cause);
        break;
      case 'sort':
        photos = (back ? step.before : step.after).slice();
        emit({ kind: 'order', cause });
        break;
      case 'remove':
      case 'restore':
        if (back === (step.kind === 'remove')) insert(step.item, step.at, cause);
        else take(step.item, cause);
        break;
      // Entries in list order: put back from the front, taken out from the back.
      case 'removeSeveral':
      case 'restoreSeveral':
        if (back === (step.kind === 'removeSeveral')) for (const { item, at } of step.entries) insert(item, at, cause);
        else for (const { item } of [...step.entries].reverse()) take(item, cause);
        break;
      case 'caption':
        step.item.caption = back ? step.before : step.after;
        emit({ kind: 'caption', item: step.item, cause });
        break;
      case 'captions':
        for (const { item, before } of step.entries) {
          const text = back ? before : step.after;
          if (item.caption === text) continue;
          item.caption = text;
          emit({ kind: 'caption', item, cause });
        }
        break;
      case 'marks':
        step.item.marks = (back ? step.before : step.after).slice();
        emit({ kind: 'marks', item: step.item, cause });
        break;
      case 'turn': {
        const to = back ? step.before : step.after;
        step.item.turn = to.turn;
        step.item.thumb = to.thumb;
        step.item.marks = to.marks.slice();
        emit({ kind: 'turn', item: step.item, cause });
        break;
      }
      case 'field':
        header[step.key] = back ? step.before : step.after;
        emit({ kind: 'field', key: step.key, cause });
        break;
      case 'options':
        options = { ...(back ? step.before : step.after) };
        emit({ kind: 'options', cause });
        break;
      case 'logo':
        logo = back ? step.before : step.after;
        emit({ kind: 'logo', cause });
        break;
      case 'plans': {
        const to = back ? step.before : step.after;
        plans = to.plans.slice();
        to.plans.forEach((plan, i) => {
          plan.name = to.names[i];
        });
        for (const [item, position] of to.positions) item.position = position ? { ...position } : null;
        emit({ kind: 'plans', cause });
        break;
      }
    }
  }

  /** @param {PhotoItem} item @returns {PlanPosition | null} */
  const positionOf = (item) => listedPosition(item, plans);

  /** @param {ProjectStep} step */
  function edit(step) {
    record(step);
    apply(step, false, 'edit');
  }

  return {
    /** The photos in page order. Read only: change them through the operations. */
    get photos() {
      return photos;
    },
    /** @returns {LogoImage | null} */
    get logo() {
      return logo;
    },
    /** @returns {ProjectHeader} a copy */
    get header() {
      return { ...header };
    },
    /** @returns {OutputOptions} a copy */
    get options() {
      return { ...options };
    },
    /** The plans in their order. Read only: change them through `setPlans`. */
    get plans() {
      return plans;
    },
    /** There are changes that no project file holds yet. */
    get dirty() {
      return dirty;
    },
    /** The open project is the example project. */
    get demo() {
      return demo;
    },

    /**
     * Appends photos. Calls with the same `batch` (anything but null) in a row are one step.
     * @param {PhotoItem[]} items
     * @param {unknown} [batch]
     */
    add(items, batch) {
      if (items.length === 0) return;
      const start = photos.length;
      const entries = items.map((item, i) => ({ item, at: start + i }));
      edit({ kind: 'add', entries, group: batch ?? undefined });
    },

    /**
     * Moves a listed photo to index `to`; false when that is no move at all.
     * @param {PhotoItem} item
     * @param {number} to
     */
    move(item, to) {
      const from = photos.indexOf(item);
      if (from < 0 || to === from || !Number.isInteger(to) || to < 0 || to >= photos.length) return false;
      edit({ kind: 'move', item, from, to });
      return true;
    },

    /**
     * Sorts the photos by their keys ("YYYY-MM-DD HH:MM:SS" or any text that compares the same
     * way) as one step: equal keys keep their order, photos without a key (none or "") keep
     * theirs after all others. False when the order stays as it is.
     * @param {Map<PhotoItem, string>} keys
     */
    sortByKey(keys) {
      const before = photos.slice();
      const keyed = before.filter((item) => keys.get(item));
      const after = keyed
        .map((item, at) => ({ item, at, key: /** @type {string} */ (keys.get(item)) }))
        .sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : a.at - b.at))
        .map(({ item }) => item);
      after.push(...before.filter((item) => !keys.get(item)));
      if (after.every((item, at) => item === before[at])) return false;
      edit({ kind: 'sort', before, after });
      return true;
    },

    /**
     * Removes a listed photo; its index, or -1 when it was not listed.
     * @param {PhotoItem} item
     */
    remove(item) {
      const at = photos.indexOf(item);
      if (at < 0) return -1;
      edit({ kind: 'remove', item, at });
      return at;
    },

    /**
     * Puts a removed photo back at index `at` (or the end); its index, or -1 when it is listed.
     * @param {PhotoItem} item
     * @param {number} at
     */
    restore(item, at) {
      if (photos.includes(item)) return -1;
      const index = Math.max(0, Math.min(Number.isInteger(at) ? at : photos.length, photos.length));
      edit({ kind: 'restore', item, at: index });
      return index;
    },

    /**
     * Removes several listed photos as one step; what left which index, in list order (empty
     * when none of them was listed).
     * @param {PhotoItem[]} items
     * @returns {{ item: PhotoItem, at: number }[]}
     */
    removeSeveral(items) {
      const entries = [...new Set(items)].map((item) => ({ item, at: photos.indexOf(item) }))
        .filter(({ at }) => at >= 0)
        .sort((a, b) => a.at - b.at);
      if (entries.length === 0) return [];
      edit({ kind: 'removeSeveral', entries });
      return entries.map((entry) => ({ ...entry }));
    },

    /**
     * Puts removed photos back at the indexes they left (or the end) as one step; how many came
     * back. Photos that are listed are left out.
     * @param {{ item: PhotoItem, at: number }[]} removed as `removeSeveral` gave them
     */
    restoreSeveral(removed) {
      let length = photos.length;
      const entries = [];
      for (const { item, at } of [...removed].sort((a, b) => a.at - b.at)) {
        if (photos.includes(item) || entries.some((entry) => entry.item === item)) continue;
        entries.push({ item, at: Math.max(0, Math.min(Number.isInteger(at) ? at : length, length)) });
        length += 1;
      }
      if (entries.length === 0) return 0;
      edit({ kind: 'restoreSeveral', entries });
      return entries.length;
    },

    /**
     * Swaps a whole new project in: clean, a new history. Callers have checked everything.
     * @param {ProjectData} data the four project data texts plus `perPage` and `quality`
     * @param {PhotoItem[]} batch
     * @param {LogoImage | null} image
     * @param {boolean} isExample
     * @param {{ unsaved?: boolean }} [how] `unsaved`: no file holds the new project (a restored
     *   recovery copy), so it is dirty from the start, undo or not
     */
    replace(data, batch, image, isExample, how = {}) {
      const previous = photos;
      photos = [...batch];
      demo = Boolean(isExample);
      logo = image ?? null;
      plans = Array.isArray(data.plans) ? [...data.plans] : [];
      header = headerOf(data);
      options = normalOptions(data);
      history.clear(Boolean(how.unsaved));
      dirty = !history.atSaved();
      emit({ kind: 'replace', previous, cause: 'edit' });
    },

    /**
     * A caption edit; the edits of one `visit` of the field (anything but null) are one step.
     * @param {PhotoItem} item
     * @param {string} text cut to the caption limit
     * @param {unknown} [visit]
     */
    setCaption(item, text, visit) {
      const after = clampCaption(String(text));
      if (!photos.includes(item) || after === item.caption) return;
      edit({ kind: 'caption', item, before: item.caption, after, group: visit ?? undefined });
    },

    /**
     * One caption for several listed photos as one step, even for those that have it already;
     * nothing when none of them changes. How many photos the step names.
     * @param {PhotoItem[]} items
     * @param {string} text cut to the caption limit
     */
    setCaptions(items, text) {
      const after = clampCaption(String(text));
      const entries = [...new Set(items)].filter((item) => photos.includes(item)).map((item) => ({ item, before: item.caption }));
      if (entries.every(({ before }) => before === after)) return 0;
      edit({ kind: 'captions', entries, after });
      return entries.length;
    },

    /**
     * Replaces a photo's marks as a whole ("Übernehmen").
     * @param {PhotoItem} item
     * @param {any[]} marks
     */
    setMarks(item, marks) {
      if (!photos.includes(item)) return;
      edit({ kind: 'marks', item, before: Array.isArray(item.marks) ? item.marks.slice() : [], after: marks.slice() });
    },

    /**
     * Turns a photo ("Übernehmen" after turning it): the new `turn` (0 to 3), the thumbnail made
     * for it and the marks, which turned with the picture, replace the old ones as one step.
     * @param {PhotoItem} item
     * @param {{ turn: number, thumb: Blob, marks: any[] }} next
     */
    turnPhoto(item, next) {
      if (!photos.includes(item) || ![0, 1, 2, 3].includes(next.turn)) return;
      const before = { turn: item.turn, thumb: item.thumb, marks: Array.isArray(item.marks) ? item.marks.slice() : [] };
      edit({ kind: 'turn', item, before, after: { turn: next.turn, thumb: next.thumb, marks: next.marks.slice() } });
    },

    /**
     * An edit of one project data text; the edits of one `visit` of the field are one step.
     * @param {HeaderKey} key
     * @param {string} value
     * @param {unknown} [visit]
     */
    setField(key, value, visit) {
      if (!HEADER_KEYS.includes(key)) return;
      const after = String(value);
      if (after === header[key]) return;
      edit({ kind: 'field', key, before: header[key], after, group: visit ?? undefined });
    },

    /** @param {{ perPage?: unknown, quality?: unknown, cover?: unknown, index?: unknown }} next */
    setOptions(next) {
      const after = normalOptions({ ...options, ...next });
      if (sameOptions(after, options)) return;
      edit({ kind: 'options', before: { ...options }, after });
    },

    /** @param {LogoImage | null} image */
    setLogo(image) {
      const after = image ?? null;
      if (after === logo) return;
      edit({ kind: 'logo', before: logo, after });
    },

    /**
     * The photo's position on one of the plans, or null.
     * @param {PhotoItem} item
     */
    positionOf,

    /**
     * Replaces the plans, their names and the positions of the photos named in `positions` as
     * one step ("Übernehmen" of the plans dialog); a position on a plan not in `plans` is
     * dropped. False when nothing changes.
     * @param {Plan[]} next
     * @param {Map<PhotoItem, PlanPosition | null>} positions
     * @param {string[]} [names] each plan's new name, in the order of `next`; by default the
     *   names they have
     */
    setPlans(next, positions, names = next.map((plan) => plan.name)) {
      /** @type {Map<Plan, string>} */
      const named = new Map();
      next.forEach((plan, i) => {
        if (!named.has(plan)) named.set(plan, names[i] ?? plan.name);
      });
      const after = { plans: [...named.keys()], names: [...named.values()], positions: new Map() };
      const before = { plans: plans.slice(), names: plans.map((plan) => plan.name), positions: new Map() };
      for (const [item, position] of positions) {
        const kept = position && after.plans.includes(position.plan) ? { ...position } : null;
        before.positions.set(item, item.position ? { ...item.position } : null);
        after.positions.set(item, kept);
      }
      // Photos on a plan that goes lose their position with it.
      for (const item of photos) {
        if (after.positions.has(item) || !item.position || after.plans.includes(item.position.plan)) continue;
        before.positions.set(item, { ...item.position });
        after.positions.set(item, null);
      }
      const same = (/** @type {PlanPosition | null} */ a, /** @type {PlanPosition | null} */ b) =>
        a === b || (a !== null && b !== null && a.plan === b.plan && a.x === b.x && a.y === b.y && a.angle === b.angle);
      const plansSame = after.plans.length === plans.length && after.plans.every((plan, i) => plan === plans[i] && after.names[i] === plan.name);
      // Compared as shown: a position left on a plan that is gone already is none.
      if (plansSame && [...after.positions].every(([item, position]) => same(positionOf(item), position))) return false;
      edit({ kind: 'plans', before, after });
      return true;
    },

    /**
     * Takes project data, logo or options over as they are: no change of the project.
     * @param {{ header?: Partial<ProjectHeader>, logo?: LogoImage | null, options?: object }} values
     */
    preset(values) {
      if ('header' in values) header = headerOf(values.header);
      if ('logo' in values) logo = values.logo ?? null;
      if ('options' in values) options = normalOptions(values.options);
      emit({ kind: 'preset', cause: 'edit' });
    },

    /** The current state is the one a project file now holds. */
    markSaved() {
      history.save();
      dirty = false;
      emit({ kind: 'saved', cause: 'edit' });
    },

    /** Takes the last step back; the step, or null when there is none. */
    undo() {
      const step = history.undo();
      if (!step) return null;
      dirty = !history.atSaved();
      apply(step, true, 'undo');
      return step;
    },

    /** Does the step taken back last again; the step, or null when there is none. */
    redo() {
      const step = history.redo();
      if (!step) return null;
      dirty = !history.atSaved();
      apply(step, false, 'redo');
      return step;
    },

    canUndo: () => history.canUndo(),
    canRedo: () => history.canRedo(),
    /** The step that `undo` would take back. @returns {ProjectStep | null} */
    lastStep: () => history.top(),
    /** The step that `redo` would do again. @returns {ProjectStep | null} */
    nextStep: () => history.next(),

    /**
     * Calls `listener` after every change until the returned function is called.
     * @param {(change: ProjectChange) => void} listener
     */
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    /** @returns {ProjectSnapshot} */
    snapshot() {
      return {
        photos: photos.map((item) => {
          const { blob, thumb, date, caption, marks, name, turn } = item;
          return { blob, thumb, date, caption, marks: marks.slice(), name: name ?? '', turn, position: positionOf(item) };
        }),
        plans: plans.slice(),
        logo,
        header: { ...header },
        options: { ...options },
        demo,
        dirty,
      };
    },
  };
}

/** @typedef {ReturnType<typeof createProject>} Project */
