// The interface's start, and the operations that other scripts and tests reach through `app.js`.
import { applyIcons } from './views/frame/icons.js';
import { initTheme, bindTheme } from './views/frame/theme.js';
import { bindNotification } from './shell/notify.js';
import { bindBusy } from './shell/run.js';
import { bindDialogs } from './shell/dialogs.js';
import { registerCloseGuard } from './views/frame/close-guard.js';
import { bindShortcuts } from './views/frame/shortcuts.js';
import { bindFocusSource } from './views/frame/focus-source.js';
import { bindCleanInput } from './views/project-data/clean-input.js';
import { state } from './model/index.js';
import { bindPhotoList } from './views/photo-list/index.js';
import { bindOptions } from './views/output/options-view.js';
import { bindProjectData } from './views/project-data/index.js';
import { bindUndoKeys } from './views/undo/index.js';
import { bindIntake } from './views/intake.js';
import { bindFlows, bindNewProject } from './flows/index.js';
import { bindEditor } from './views/editor/index.js';
import { bindExample } from './flows/example/index.js';
import { init } from './views/project-data/index.js';
import { subscribeDrops } from './flows/receive-drop.js';
import { startRecovery, endRecovery } from './flows/recovery/index.js';
import { subscribeFiles } from './flows/receive-files.js';

/**
 * Shows the page once its two fonts are in, at the latest with the load event: the first layout
 * then sets the text in them and looks up none of the fallback families in the system's fonts.
 * The page starts hidden (index.html).
 * @returns {Promise<void>} resolves once the page is shown
 */
function showWithFonts() {
  return new Promise((resolve) => {
    const show = () => {
      document.documentElement.removeAttribute('hidden');
      resolve();
    };
    addEventListener('load', show, { once: true });
    Promise.all([document.fonts.load('15px Inter'), document.fonts.load('700 18px "Bricolage Grotesque"')]).then(show, show);
  });
}

function start() {
  const shown = showWithFonts();
  // 1. Icons into every control that names one.
  applyIcons(document);
  // 2. Theme: the stored choice, else the system's setting now.
  initTheme();
  // 3. Controls and the close guard.
  bindFocusSource();
  bindCleanInput();
  bindNotification();
  bindBusy();
  bindDialogs();
  bindTheme();
  bindNewProject();
  bindPhotoList();
  bindOptions();
  bindProjectData();
  bindIntake();
  bindFlows();
  bindEditor();
  bindExample();
  bindUndoKeys();
  registerCloseGuard(() => state.dirty, endRecovery);
  bindShortcuts();
  // 4. Today's date and the restored project data, part of the first screen.
  const restored = init();
  // 5. What the first screen does not show waits until it has been drawn: the host's drop relay
  // and the offer of a recovery copy. The files handed over by the desktop (the host keeps them
  // until the page listens) come once that offer has been answered, so that they join the
  // project the answer left instead of being lost under a restored one.
  shown.then(() => afterFirstFrame(() => {
    subscribeDrops();
    startRecovery(restored).finally(subscribeFiles);
  }));
}

/**
 * Runs `then` once the next frame has been drawn, or after a short while where the engine
 * draws no frames (a window not shown).
 * @param {() => void} then
 */
function afterFirstFrame(then) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    then();
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, 250);
}

start();

export { ICONS, icon, setIcon, applyIcons } from './views/frame/icons.js';
export { Notice, check } from './model/notice.js';
export { notify, dismiss } from './shell/notify.js';
export { run, progress, running, isOpen, FAILED, REPEAT_MS } from './shell/run.js';
export { confirmDiscard, about } from './shell/dialogs.js';
export { theme, applyTheme, THEME_KEY } from './views/frame/theme.js';
export { getStored, setStored } from './shell/store.js';
export { today } from './model/today.js';
export { closeRequested } from './views/frame/close-guard.js';
export { recoveryKeeper, recoveryReady, RESTARTED, DAMAGED as RECOVERY_DAMAGED } from './flows/recovery/index.js';
export * from './model/index.js';
export * from './views/photo-list/index.js';
export { outputOptions, syncOptions } from './views/output/options-view.js';
export { undoProject, redoProject } from './views/undo/index.js';
export * from './views/intake.js';
export * from './views/editor/index.js';
export { loadDemo, exampleBlob, tryExample } from './flows/example/index.js';
export * from './views/project-data/index.js';
export { openTarget, writeTo } from './host/save/index.js';
export {
  PROJECT_HEAD, PROJECT_END, validateProject, readHeader, prepareProject, prepareManifest, writeProject,
  openProjectFile, readProject, loadProject,
} from './formats/project-file/index.js';
export { createReport, saveProject, openProject, newProject, askToReplace } from './flows/index.js';
export { pictureWorkers, reportRenderer } from './formats/workers/index.js';
