// Files the desktop hands to the program (its command line, "open with", a second start) and
// project files dropped on the window: a project file opens as if chosen in "Öffnen", images are
// taken in as a drop. The host announces them ("datei-oeffnen") as it announces drops; handed
// files wait until no task runs and no dialog is open.
import { askToReplace } from '../flows/ask-to-replace.js';
import { notify } from '../shell/notify.js';
import { run, running, modalOpen } from '../shell/run.js';
import { loadProject, OPENING, PROJECT_HEAD } from '../project-file/index.js';
import { addPhotos, ADDING } from '../intake/add-photos.js';
import { fetchEntry } from '../intake/relayed-file.js';
import { hostFile, headOf } from './host-file.js';

export const FILES_EVENT = 'datei-oeffnen';
export const ONE_PROJECT = 'Es wird nur eine Projektdatei auf einmal geöffnet.';
const IDLE_POLL_MS = 150;

/** @typedef {{ batch: number, name: string, index: number }} FileEntry */

/**
 * A project file by its name: ".merkalobilder", or ".json" (version 1), in any case.
 * @param {string} name
 */
export function isProjectName(name) {
  return /\.(merkalobilder|json)$/i.test(name);
}

/** @param {Uint8Array} head */
function isProjectHead(head) {
  return head.length === PROJECT_HEAD.length && head.every((byte, i) => byte === PROJECT_HEAD[i]);
}

/**
 * Opens the announced project file as "Öffnen" does: asks first when there are unsaved
 * changes; the open project stays as it was on any failure.
 * @param {FileEntry} entry
 */
async function openAnnounced(entry) {
  if (!(await askToReplace())) return;
  const { batch, index } = entry;
  let opened = false;
  await run(OPENING, async () => {
    await loadProject(await hostFile(batch, index, entry.name));
    opened = true;
  });
  // The desktop's recent files get it once it is open; a refusal changes nothing here.
  if (opened) await (/** @type {any} */ (window).merkaloHost?.invoke('project_opened', { from: 'announced', batch, index })?.catch(() => {}));
}

/**
 * Takes announced files in their order: the first project file among them is opened, the
 * others become photos in one intake, whose summary names every file that could not be read.
 * A file without a project name counts as a project when it starts with the project head.
 * @param {FileEntry[]} entries
 */
async function takeEntries(entries) {
  /** @type {FileEntry[]} */
  const projects = [];
  /** @type {FileEntry[]} */
  const images = [];
  for (const entry of entries) {
    const project = isProjectName(entry.name) || isProjectHead(await headOf(entry.batch, entry.index, PROJECT_HEAD.length));
    (project ? projects : images).push(entry);
  }
  if (projects.length > 0) await openAnnounced(projects[0]);
  if (images.length > 0) await run(ADDING, () => addPhotos(images, (entry) => fetchEntry(entry.batch, entry)));
  if (projects.length > 1) notify(ONE_PROJECT, { persistent: true });
}

/**
 * @param {number} batch
 * @param {string[]} names
 * @returns {FileEntry[]}
 */
function entriesOf(batch, names) {
  return names.map((name, index) => ({ batch, name: String(name), index }));
}

/**
 * Takes one announced batch (see `takeEntries`).
 * @param {number} batch
 * @param {string[]} names
 */
export function takeFiles(batch, names) {
  return takeEntries(entriesOf(batch, names));
}

/** Files announced and not yet taken, oldest first. @type {FileEntry[]} */
const waiting = [];
let working = false;

function idle() {
  return !running && !modalOpen();
}

async function work() {
  if (working) return;
  working = true;
  try {
    while (waiting.length > 0) {
      if (!idle()) {
        await new Promise((resolve) => setTimeout(resolve, IDLE_POLL_MS));
        continue;
      }
      // Everything handed over meanwhile is taken as one: one intake, one summary that stays.
      await takeEntries(waiting.splice(0));
    }
  } finally {
    working = false;
  }
}

/**
 * The handler of the host's "datei-oeffnen" event: payload [batch, names]. The files wait, in
 * the order they came, until the window is free.
 * @param {{ payload?: unknown }} event
 */
export function receiveFiles(event) {
  const payload = event?.payload;
  if (!Array.isArray(payload) || payload.length !== 2) return;
  const [batch, names] = payload;
  if (!Number.isInteger(batch) || !Array.isArray(names) || names.length === 0) return;
  for (const entry of entriesOf(batch, names)) waiting.push(entry);
  work();
}

/**
 * Subscribes to handed files when the host is there. A refusal stays silent: the host that
 * refuses also refuses the drop relay, whose message already says how to go on.
 */
export function subscribeFiles() {
  const bridge = /** @type {any} */ (window).merkaloHost;
  if (!bridge) return;
  Promise.resolve()
    .then(() => bridge.listen(FILES_EVENT, receiveFiles))
    .catch(() => {});
}
