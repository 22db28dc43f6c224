// The interface's start, and the operations that other scripts and tests reach through `app.js`.
import { state } from './model/index.js';
import { bindNotification, bindBusy, bindDialogs } from './shell/index.js';
import { bindFlows, bindNewProject, bindExample, startRecovery, endRecovery, subscribeFiles } from './flows/index.js';
import {
  applyIcons, initTheme, bindTheme, registerCloseGuard, bindShortcuts, bindFocusSource, bindCleanInput,
  bindPhotoList, bindOptions, bindUncaptioned, bindProjectData, bindUndoKeys, bindUndoButtons, bindIntake, bindEditor, init, subscribeDrops,
  bindTextBlocksDialog, bindTextBlockList, bindPlans,
  bindWindowTitle,
} from './views/index.js';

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
  bindUncaptioned();
  bindProjectData();
  bindIntake();
  bindFlows();
  bindEditor();
  bindExample();
  bindUndoKeys();
  bindUndoButtons();
  bindTextBlocksDialog();
  bindTextBlockList();
  bindPlans();
  bindWindowTitle();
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

export { ICONS, icon, setIcon, applyIcons } from './views/index.js';
export { Notice, check } from './model/index.js';
export { notify, dismiss } from './shell/index.js';
export { run, progress, running, isOpen, FAILED, REPEAT_MS } from './shell/index.js';
export { confirmDiscard, about } from './shell/index.js';
export { theme, applyTheme, THEME_KEY } from './views/index.js';
export { getStored, setStored } from './shell/index.js';
export { today } from './model/index.js';
export { closeRequested } from './views/index.js';
export { recoveryKeeper, recoveryReady, RESTARTED, DAMAGED as RECOVERY_DAMAGED } from './flows/index.js';
export * from './model/index.js';
export * from './views/index.js';
export { imageType, safeDimensions, picture, makePhoto, THUMB_EDGE, scaleImage, scaledPng, parseLogo } from './media/index.js';
export { takePlan, readPlan, planRaster } from './media/index.js';
export { loadDemo, exampleBlob, tryExample, addPhotos, bindPicker } from './flows/index.js';
export { openTarget, writeTo } from './host/index.js';
export { currentFileName, setCurrentFileName, showWindowTitle } from './host/index.js';
export {
  PROJECT_HEAD, PROJECT_END, validateProject, prepareManifest, writeProject, openProjectFile,
} from './formats/index.js';
export {
  readHeader, prepareProject, readProject, loadProject, replaceProject, closeProject,
  createReport, saveProject, openProject, newProject, askToReplace,
} from './flows/index.js';
export { pictureWorkers } from './formats/index.js';
// The tests drive the report with the renderer the window itself uses.
export { windowRenderer as reportRenderer } from './flows/index.js';
