// Views, the top layer: the photo list, the editor, the project data, the output options, the
// window's frame and the undo keys; each follows the model and hands the user's input to a flow.
export { closeRequested, registerCloseGuard } from './frame/close-guard.js';
export { bindFocusSource } from './frame/focus-source.js';
export { ICONS, applyIcons, icon, setIcon } from './frame/icons.js';
export { bindShortcuts } from './frame/shortcuts.js';
export { THEME_KEY, applyTheme, bindTheme, initTheme, theme } from './frame/theme.js';
export { APP_NAME, bindWindowTitle, windowTitle } from './frame/window-title.js';
export { bindOptions, outputOptions, syncOptions } from './output/options-view.js';
export { bindUncaptioned } from './output/uncaptioned.js';
export { bindCleanInput } from './project-data/clean-input.js';
export { subscribeDrops } from './receive-drop.js';
export { bindUndoButtons, bindUndoKeys, redoProject, undoProject } from './undo/index.js';
export * from './photo-list/index.js';
export * from './intake.js';
export * from './editor/index.js';
export * from './project-data/index.js';
export * from './text-blocks/index.js';
export * from './plans/index.js';
