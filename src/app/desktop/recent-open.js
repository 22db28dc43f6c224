// A project opened through "Öffnen" goes to the desktop's recent files: the host knows the file
// chosen in its chooser and notes it once the page says it opened.

/** Tells the host that the chosen project file has opened; a refusal changes nothing. */
export async function noteChosenOpened() {
  const host = /** @type {any} */ (window).merkaloHost;
  if (!host) return;
  try {
    await host.invoke('project_opened', { from: 'chooser' });
  } catch {
    // Recent files are a convenience; the project is open either way.
  }
}
