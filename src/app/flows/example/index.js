// "Beispiel laden" and "Mit Beispiel ausprobieren".
import { askToReplace } from '../ask-to-replace.js';
import { run } from '../../shell/index.js';
import { loadDemo, LOADING_DEMO } from './load-demo.js';

export { loadDemo, exampleBlob } from './load-demo.js';

/** Replaces the project with the example once unsaved changes may go; true when it loaded. */
export async function tryExample() {
  if (!(await askToReplace())) return false;
  return run(LOADING_DEMO, loadDemo);
}

/** Wires both buttons; called once at start. */
export function bindExample() {
  for (const id of ['demo', 'try']) {
    document.getElementById(id)?.addEventListener('click', () => {
      tryExample();
    });
  }
}
