// The recovery copy at start and while the window is open: a copy left by a run that did not
// end cleanly is offered once, then the copy follows the project until it ends cleanly.
import { run, progress, running, modalOpen, notify } from '../../shell/index.js';
import * as project from './project-adapter.js';
import { recoveryBridge, hostCopy, EVENTS } from '../../host/index.js';
import { createKeeper } from './keeper.js';
import { readCopy, rebuild, RESTORING } from './restore.js';
import { recoverySummary } from './description.js';
import { askToRecover } from './dialog.js';

export { DAMAGED } from './description.js';

const WRITE_FAILED =
  'Die Wiederherstellungskopie kann nicht geschrieben werden. Sichern Sie Ihre Arbeit mit „Speichern“.';
/** Followed by the host's reason: unsaved work is not being kept at all. */
const CANNOT_KEEP = 'Die Wiederherstellungskopie kann nicht angelegt werden: ';
export const RESTARTED = 'Die Oberfläche wurde unerwartet beendet und neu geladen.';
/** The host's event after it has loaded the interface again in place of an ended one. */
const RESTARTED_EVENT = EVENTS.restarted;

/** @type {ReturnType<typeof createKeeper> | null} */
let keeper = null;

/** @type {() => void} */
let settle = () => {};
/** Resolves once the start has decided: the question is shown, or there is none to ask. */
export const recoveryReady = new Promise((resolve) => {
  settle = () => resolve(undefined);
});

/** Until the start's own task and any dialog have ended. */
async function whenIdle() {
  while (running || modalOpen()) await new Promise((resolve) => setTimeout(resolve, 50));
}

/**
 * Offers the copy. A damaged one is refused with a message and set aside; never deleted.
 * @param {import('../../host/recovery-copy.js').HostCopy} copy
 * @param {boolean} restarted
 * @returns {Promise<{ blob: Blob, sha256: string }[]>} the photos and plans restored, with their digests
 */
async function offer(copy, restarted) {
  let description;
  try {
    description = await readCopy(copy);
  } catch (error) {
    await copy.setAside().catch(() => {});
    notify(/** @type {Error} */ (error).message, { persistent: true });
    return [];
  }
  const text = recoverySummary(description);
  const asked = askToRecover(restarted ? `${RESTARTED} ${text}` : text);
  settle();
  const answer = await asked;
  if (answer === 'discard') {
    await copy.discard(false).catch(() => {});
    return [];
  }
  /** @type {{ blob: Blob, sha256: string }[]} */
  const known = [];
  let tried = false;
  const ok = await run(RESTORING, async () => {
    tried = true;
    const built = await rebuild(copy, description, progress);
    const plans = built.plans.map((p) => p.plan);
    project.restoreProject({ ...description.data, plans }, built.photos.map((p) => p.item), built.logo, description.demo);
    for (const p of built.photos) known.push({ blob: p.item.blob, sha256: p.sha256 });
    for (const p of built.plans) known.push({ blob: p.plan.blob, sha256: p.sha256 });
    if (built.logo && built.logoSha) known.push({ blob: built.logo.blob, sha256: built.logoSha });
  });
  // The task's failure has been shown; the copy stays, renamed, for whoever can use it.
  if (tried && !ok) await copy.setAside().catch(() => {});
  return known;
}

/**
 * Starts the recovery copy; with the host only, and only in the instance that holds it.
 * @param {Promise<unknown>} [before] the start's own task, which ends first
 */
export async function startRecovery(before) {
  try {
    await begin(before);
  } finally {
    settle();
  }
}

/** @param {Promise<unknown>} [before] */
async function begin(before) {
  const host = recoveryBridge();
  if (!host) return;
  let restarted = false;
  try {
    await /** @type {any} */ (host).listen(RESTARTED_EVENT, () => {
      restarted = true;
    });
  } catch {
    // Without the event the interface starts as always.
  }
  const copy = hostCopy(host);
  let status;
  try {
    status = await copy.status();
  } catch {
    return;
  }
  if (typeof status !== 'object' || status === null) return;
  await before;
  await whenIdle();
  // Another window keeping the copy is no fault; a folder that cannot hold it is.
  const fault = typeof status.fault === 'string' ? CANNOT_KEEP + status.fault : null;
  const offered = status.kept && status.found;
  const known = offered ? await offer(copy, restarted) : [];
  if (!offered && (restarted || fault)) {
    notify([restarted ? RESTARTED : '', fault ?? ''].filter(Boolean).join(' '), { persistent: true });
  }
  if (!status.kept) {
    if (fault) sayAtFirstChange(fault);
    return;
  }
  const kept = createKeeper({ project, copy, onFailure: () => tellFailure(copy, kept) });
  keeper = kept;
  for (const { blob, sha256 } of known) kept.know(blob, sha256);
}

/**
 * Says it once more when the first unsaved work begins: a task started meanwhile (taking photos
 * in) has put the notice of the start away.
 * @param {string} text
 */
function sayAtFirstChange(text) {
  const stop = project.onProjectChange(() => {
    if (!project.isDirty()) return;
    stop();
    notify(text, { persistent: true });
  });
}

/**
 * Says that the copy is not being written: before any copy was written in this window, why
 * none can be kept at all; afterwards, that the last one is falling behind.
 * @param {import('../../host/recovery-copy.js').HostCopy} copy
 * @param {ReturnType<typeof createKeeper>} kept
 */
async function tellFailure(copy, kept) {
  let text = WRITE_FAILED;
  if (kept.stats().writes === 0) {
    const status = await copy.status().catch(() => null);
    if (typeof status?.fault === 'string') text = CANNOT_KEEP + status.fault;
  }
  notify(text, { persistent: true });
}

/** The window closes with the user's consent: the copy is no longer wanted. */
export async function endRecovery() {
  const ending = keeper;
  keeper = null;
  await ending?.end();
}

/** The keeper of this window, for tests: `settled()` waits for its write. */
export function recoveryKeeper() {
  return keeper;
}
