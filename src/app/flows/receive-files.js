// Files the desktop hands to the program (its command line, "open with", a second start) and
// project files dropped on the window: a project file opens as if chosen in "Öffnen", images are
// taken in as a drop. The host announces them ("datei-oeffnen") as it announces drops; handed
// files wait until no task runs and no dialog is open.
import { notify, run, running, modalOpen } from '../shell/index.js';
import { PROJECT_HEAD } from '../formats/index.js';
import { openProject } from './open-flow.js';
import { addPhotos, ADDING } from './add-photos.js';
import { announcedFile, hostBridge, EVENTS } from '../host/index.js';

export const FILES_EVENT = EVENTS.files;
export const ONE_PROJECT = 'Es wird nur eine Projektdatei auf einmal geöffnet.';
const IDLE_POLL_MS = 150;

/** @typedef {import('../host/incoming.js').Incoming} Incoming */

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
 * Takes announced files in their order: the first project file among them is opened, the
 * others become photos in one intake, whose summary names every file that could not be read.
 * A file without a project name counts as a project when it starts with the project head.
 * @param {Incoming[]} entries
 */
async function takeEntries(entries) {
  /** @type {Incoming[]} */
  const projects = [];
  /** @type {Incoming[]} */
  const images = [];
  for (const entry of entries) {
    const project = isProjectName(entry.name) || isProjectHead(await entry.head(PROJECT_HEAD.length));
    (project ? projects : images).push(entry);
  }
  if (projects.length > 0) await openProject(projects[0]);
  if (images.length > 0) await run(ADDING, () => addPhotos(images, (entry) => entry.photo()));
  if (projects.length > 1) notify(ONE_PROJECT, { persistent: true });
}

/**
 * @param {number} batch
 * @param {string[]} names
 * @returns {Incoming[]}
 */
function entriesOf(batch, names) {
  return names.map((name, index) => announcedFile(batch, index, String(name)));
}

/**
 * Takes one announced batch (see `takeEntries`).
 * @param {number} batch
 * @param {string[]} names
 */
export function takeFiles(batch, names) {
  return takeEntries(entriesOf(batch, names));
}

/** Files announced and not yet taken, oldest first. @type {Incoming[]} */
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
  const bridge = hostBridge();
  if (!bridge) return;
  Promise.resolve()
    .then(() => bridge.listen(FILES_EVENT, receiveFiles))
    .catch(() => {});
}
