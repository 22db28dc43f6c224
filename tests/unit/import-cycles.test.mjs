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

// The interface's layers, lowest first. A folder imports only folders below it, and only
// through their front door; inside a folder, files import each other directly.
export const LAYERS = ['demo', 'model', 'media', 'formats', 'host', 'shell', 'flows', 'views', 'main'];
/** The one file of a folder that others may import. */
const FRONT_DOORS = { demo: 'demo/demo.js' };

/** The layer of a module path relative to src/: `app/<layer>/…`, `app/main.js` or `<folder>/…`. */
export function layerOf(file) {
  const parts = file.split('/');
  if (parts[0] !== 'app') return parts[0];
  return parts.length === 2 ? path.basename(parts[1], '.js') : parts[1];
}

/** @param {string} layer */
function frontDoor(layer) {
  return FRONT_DOORS[layer] ?? `app/${layer}/index.js`;
}

/**
 * What breaks the layering in a module graph (module path → the module paths it imports):
 * a module outside the known layers, an import that runs upward or sideways, an import that
 * passes a folder's front door by, and the circles between folders.
 * @param {Map<string, string[]>} graph
 */
export function layerFaults(graph) {
  const faults = [];
  const folders = new Map();
  for (const [file, targets] of graph) {
    const from = layerOf(file);
    if (!LAYERS.includes(from)) faults.push(`${file}: in no layer`);
    if (!folders.has(from)) folders.set(from, new Set());
    for (const target of targets) {
      const to = layerOf(target);
      if (to === from) continue;
      folders.get(from).add(to);
      if (!(LAYERS.indexOf(to) < LAYERS.indexOf(from))) faults.push(`${file} → ${target}: ${from} may not import ${to}`);
      else if (target !== frontDoor(to)) faults.push(`${file} → ${target}: past the front door ${frontDoor(to)}`);
    }
  }
  const between = new Map([...folders].map(([folder, to]) => [folder, [...to]]));
  for (const circle of circles(between)) faults.push(`folders in a circle: ${circle.join(' → ')}`);
  return faults;
}

/** Which folder imports which, lowest first, as the layer test sees it. */
export function folderGraph(graph) {
  const edges = new Map(LAYERS.map((layer) => [layer, new Set()]));
  for (const [file, targets] of graph) {
    for (const target of targets) if (layerOf(target) !== layerOf(file)) edges.get(layerOf(file))?.add(layerOf(target));
  }
  return [...edges].map(([layer, to]) => `${layer} → ${[...to].sort((a, b) => LAYERS.indexOf(a) - LAYERS.indexOf(b)).join(', ') || '–'}`);
}

/** @returns {Promise<Map<string, string[]>>} each module under src/ and the modules it imports */
async function moduleGraph() {
  const graph = new Map();
  for (const file of await modules(src)) {
    const text = withoutComments(await readFile(file, 'utf8'));
    const targets = importsOf(text)
      .filter((spec) => spec.startsWith('.'))
      .map((spec) => path.relative(src, path.resolve(path.dirname(file), spec)));
    graph.set(path.relative(src, file), targets);
  }
  return graph;
}

test('the layer check finds an upward import, a bypassed front door, a circle and a stray folder', () => {
  const cases = [
    { name: 'downward through front doors', edges: { 'app/views/a.js': ['app/model/index.js', 'app/views/b.js'], 'app/model/index.js': ['app/model/x.js'] }, faults: [] },
    { name: 'upward', edges: { 'app/model/x.js': ['app/views/index.js'] }, faults: ['app/model/x.js → app/views/index.js: model may not import views'] },
    { name: 'past the front door', edges: { 'app/flows/a.js': ['app/media/picture.js'] }, faults: ['app/flows/a.js → app/media/picture.js: past the front door app/media/index.js'] },
    {
      name: 'a circle of folders',
      edges: { 'app/media/a.js': ['app/formats/index.js'], 'app/formats/index.js': ['app/media/index.js'] },
      faults: ['app/media/a.js → app/formats/index.js: media may not import formats', 'folders in a circle: media → formats → media'],
    },
    { name: 'no layer', edges: { 'app/misc/a.js': [] }, faults: ['app/misc/a.js: in no layer'] },
    { name: 'the data and the entry', edges: { 'app/main.js': ['app/views/index.js'], 'app/flows/x.js': ['demo/demo.js'] }, faults: [] },
  ];
  for (const { name, edges, faults } of cases) assert.deepEqual(layerFaults(new Map(Object.entries(edges))), faults, name);
});

test('the folders under src/ keep their layers', async () => {
  const graph = await moduleGraph();
  assert.ok(graph.size > 50, 'the walk found the modules');
  if (process.env.SHOW_LAYERS) console.log(folderGraph(graph).join('\n'));
  assert.deepEqual(layerFaults(graph), []);
});
