// The host port: the program's bridge, which the native host injects into its window as
// `window.merkaloHost`, as one typed module. In a plain browser there is none, and the page
// works on its own (downloads, the leave-page guard). Every host command and event the page
// uses is named here.

/**
 * @typedef {object} HostBridge
 * @property {(command: string, args?: any, at?: number) => Promise<any>} invoke runs a host command
 * @property {(event: string, handler: (event: { payload?: unknown }) => void) => Promise<void>} listen
 *   subscribes to a host event
 * @property {(handler: (event: { preventDefault(): void }) => void) => Promise<void>} onCloseRequested
 *   takes the window's close requests
 * @property {() => Promise<void>} destroy closes the window
 */

/** The host commands the page sends. */
export const COMMANDS = Object.freeze({
  chosenFiles: 'chosen_files',
  dropRead: 'drop_read',
  projectOpened: 'project_opened',
  currentFileName: 'current_file_name',
  currentFileForget: 'current_file_forget',
  saveBegin: 'save_begin',
  saveChunk: 'save_chunk',
  saveCopy: 'save_copy',
  saveFinish: 'save_finish',
  saveAbort: 'save_abort',
  savedOpen: 'saved_open',
  savedShow: 'saved_show',
  recoveryStatus: 'recovery_status',
  recoveryPhotoBegin: 'recovery_photo_begin',
  recoveryPhoto: 'recovery_photo',
  recoveryPhotoEnd: 'recovery_photo_end',
  recoveryWrite: 'recovery_write',
  recoveryRead: 'recovery_read',
  recoveryReadPhoto: 'recovery_read_photo',
  recoveryDiscard: 'recovery_discard',
  recoverySetAside: 'recovery_set_aside',
  windowTitle: 'window_title',
  exportBegin: 'export_begin',
  exportPhoto: 'export_photo',
  exportBlock: 'export_block',
  exportPhotoEnd: 'export_photo_end',
  exportFinish: 'export_finish',
  exportAbort: 'export_abort',
});

/** The host events the page listens to. */
export const EVENTS = Object.freeze({
  /** A native drop: [batch, names]. */
  drop: 'foto-drop',
  /** Files the desktop handed to the program: [batch, names]. */
  files: 'datei-oeffnen',
  /** The host loaded the interface again in place of one that ended. */
  restarted: 'interface-restarted',
});

/**
 * The host's bridge, or null in a plain browser (or a worker). Looked up at each call: the
 * bridge is there from the document's start or never.
 * @returns {HostBridge | null}
 */
export function hostBridge() {
  return /** @type {any} */ (globalThis).merkaloHost ?? null;
}

/** Whether the page runs in the program's own window (WebKitGTK), not in a plain browser. */
export function inHost() {
  return hostBridge() !== null;
}
