// Peak resident sets of every process below this one (the browser and all its helpers), counted
// afresh per step: the kernel's peak of each process is reset, then read at the step's end.
import { readdir, readFile, writeFile } from 'node:fs/promises';

async function tree(root = process.pid) {
  const parents = new Map();
  for (const d of await readdir('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    const s = await readFile(`/proc/${d}/stat`, 'utf8').catch(() => '');
    if (s) parents.set(+d, +s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
  }
  const out = [];
  const walk = (pid) => {
    for (const [child, parent] of parents) if (parent === pid) (out.push(child), walk(child));
  };
  walk(root);
  return out;
}

export async function resetPeaks() {
  for (const pid of await tree()) await writeFile(`/proc/${pid}/clear_refs`, '5').catch(() => {});
}

/** MiB: { all, <process name>: sum of the peaks of the processes of that name }. */
export async function peaks() {
  const out = { all: 0 };
  for (const pid of await tree()) {
    const s = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    const name = /^Name:\s+(.*)$/m.exec(s)?.[1];
    const hwm = /^VmHWM:\s+(\d+) kB/m.exec(s);
    if (!name || !hwm) continue;
    out[name] = (out[name] ?? 0) + +hwm[1] / 1024;
    out.all += +hwm[1] / 1024;
  }
  return out;
}
