// No module under src/ may reach itself through its imports: circles make the order of
// evaluation depend on which module is loaded first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const src = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../src');

// Static imports and re-exports, and dynamic imports of a fixed path.
const IMPORT = /(?:^|[;\s])(?:import|export)\s[^;]*?\bfrom\s*['"]([^'"]+)['"]|(?:^|[;\s])import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/g;

/** @param {string} text source without comments */
export function importsOf(text) {
  const found = [];
  for (const m of text.matchAll(IMPORT)) found.push(m[1] ?? m[2] ?? m[3]);
  return found;
}

/** @param {string} text */
function withoutComments(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"\\])\/\/.*$/gm, '$1');
}

async function modules(dir) {
  const files = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) files.push(...(await modules(full)));
    else if (entry.name.endsWith('.js')) files.push(full);
  }
  return files;
}

/** Every circle in the graph, each as a path that ends where it began. */
export function circles(graph) {
  const found = [];
  const state = new Map(); // undefined: not seen, 1: on the current path, 2: done
  const trail = [];
  const visit = (node) => {
    state.set(node, 1);
    trail.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 1) found.push([...trail.slice(trail.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    trail.pop();
    state.set(node, 2);
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

test('the circle finder sees a circle and passes a diamond', () => {
  const graph = (edges) => new Map(Object.entries(edges));
  assert.deepEqual(circles(graph({ a: ['b'], b: ['c'], c: ['a'] })), [['a', 'b', 'c', 'a']]);
  assert.deepEqual(circles(graph({ a: ['b', 'c'], b: ['d'], c: ['d'], d: [] })), []);
  assert.deepEqual(circles(graph({ a: ['a'] })), [['a', 'a']]);
  assert.deepEqual(importsOf(`import { x } from './x.js';\nexport * from "./y.js";\nimport './z.js';\nconst d = await import('./d.js');`),
    ['./x.js', './y.js', './z.js', './d.js']);
});

test('no module under src/ imports itself through others', async () => {
  const files = await modules(src);
  const graph = new Map();
  for (const file of files) {
    const text = withoutComments(await readFile(file, 'utf8'));
    const targets = importsOf(text)
      .filter((spec) => spec.startsWith('.'))
      .map((spec) => path.relative(src, path.resolve(path.dirname(file), spec)));
    graph.set(path.relative(src, file), targets);
  }
  assert.ok(graph.size > 50, 'the walk found the modules');
  assert.deepEqual(circles(graph).map((c) => c.join(' → ')), []);
});
