// Memory figures for the benchmarks: the headless Chromium's processes, read from /proc while a
// run goes on, and the peak of commands run one after another.
import { spawn } from 'node:child_process';
import { readdir, readFile, writeFile } from 'node:fs/promises';

/** The processes below `root`, as { pid, cmd }. */
async function descendants(root) {
  const parents = new Map();
  for (const d of await readdir('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const s = await readFile(`/proc/${d}/stat`, 'utf8');
      parents.set(+d, +s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
    } catch { /* gone */ }
  }
  const out = [];
  const walk = async (pid) => {
    for (const [child, parent] of parents) {
      if (parent !== pid) continue;
      const cmd = await readFile(`/proc/${child}/cmdline`, 'utf8').catch(() => '');
      out.push({ pid: child, cmd: cmd.replace(/\0/g, ' ') });
      await walk(child);
    }
  };
  await walk(root);
  return out;
}

/** A field of /proc/<pid>/status in MiB. */
async function statusMiB(pid, field) {
  const s = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(s);
  return m ? +m[1] / 1024 : 0;
}

/** Proportional set size in MiB: shared pages split between the processes that share them. */
async function pssMiB(pid) {
  const s = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  const m = /^Pss:\s+(\d+) kB/m.exec(s);
  return m ? +m[1] / 1024 : 0;
}

/**
 * Starts counting the memory of the Chromium this process has launched: the renderers' peak
 * resident set afresh from now, and the sum of all its processes' PSS, sampled every 50 ms.
 * `base` is the largest renderer's resident set now; `stop()` ends the count and resolves to the
 * renderers' peak and resident set then (largest renderer) and the largest sum seen.
 */
export async function watchBrowserMemory() {
  const tree = await descendants(process.pid);
  const renderers = tree.filter((p) => p.cmd.includes('--type=renderer')).map((p) => p.pid);
  const all = tree.map((p) => p.pid);
  const largest = async (field) => Math.max(...(await Promise.all(renderers.map((p) => statusMiB(p, field)))));
  for (const pid of renderers) await writeFile(`/proc/${pid}/clear_refs`, '5').catch(() => {});
  const base = await largest('VmRSS');
  let treePeak = 0;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      const pss = await Promise.all(all.map(pssMiB));
      treePeak = Math.max(treePeak, pss.reduce((a, b) => a + b, 0));
      await new Promise((r) => setTimeout(r, 50));
    }
  })();
  return {
    base,
    async stop() {
      sampling = false;
      await sampler;
      return { peak: await largest('VmHWM'), after: await largest('VmRSS'), treePeak };
    },
  };
}

/**
 * Runs commands one after another; resolves to the seconds and the peak resident set of the
 * largest of them (getrusage of the children, through Python's resource module).
 * @param {string[][]} commands
 * @returns {Promise<{ seconds: number, peak: number }>}
 */
export function measured(commands) {
  const script = [
    'import json, resource, subprocess, sys, time',
    'cmds = json.load(sys.stdin)',
    't = time.monotonic()',
    'for c in cmds: subprocess.run(c, check=True)',
    'print(json.dumps({"seconds": time.monotonic() - t, "peak": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}))',
  ].join('\n');
  return new Promise((resolve, reject) => {
    const p = spawn('python3', ['-c', script], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('close', (code) => (code === 0 ? resolve(JSON.parse(out)) : reject(new Error(`exit ${code}`))));
    p.stdin.end(JSON.stringify(commands));
  });
}
