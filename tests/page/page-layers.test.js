// The page's layering, read from its import graph: no module imports from a
// higher layer (core, paint, features, assistant, ui, main, low to high) and
// no imports form a cycle. Fails with the offending modules named.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const JS_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../public/js');
const LAYERS = ['core', 'paint', 'features', 'assistant', 'ui', 'main'];

// The layer of a module path relative to public/js: its top folder; the shared
// state belongs to the core, the other top-level modules (the entry) to main.
function layerOf(rel) {
  const top = rel.split('/')[0];
  if (rel === 'state.js') return 'core';
  if (!rel.includes('/')) return 'main';
  if (!LAYERS.includes(top)) throw new Error(`${rel} is in no layer`);
  return top;
}

// Relative specifiers a module's source imports or re-exports, static or dynamic.
function importsOf(src) {
  const out = [];
  const code = src.replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');
  const forms = [
    /\bimport\s+[^'"();]*?\bfrom\s*['"]([^'"]+)['"]/g,
    /\bexport\s+[^'"();]*?\bfrom\s*['"]([^'"]+)['"]/g,
    /\bimport\s*['"]([^'"]+)['"]/g,
    /\bimport\s*\(\s*['"]([^'"]+)['"]\s*\)/g,
  ];
  for (const re of forms) for (const m of code.matchAll(re)) if (m[1].startsWith('.')) out.push(m[1]);
  return out;
}

// The import graph of a set of modules: {rel: [rel, ...]}, from {rel: source}.
export function importGraph(sources) {
  const graph = {};
  for (const [rel, src] of Object.entries(sources)) {
    graph[rel] = importsOf(src).map((specifier) => path.posix.normalize(path.posix.join(path.posix.dirname(rel), specifier)));
  }
  return graph;
}

// Imports that go from a lower layer to a higher one, as "from -> to" lines.
export function upwardImports(graph) {
  const out = [];
  for (const [from, deps] of Object.entries(graph)) {
    for (const to of deps) {
      if (LAYERS.indexOf(layerOf(to)) > LAYERS.indexOf(layerOf(from))) out.push(`${from} -> ${to}`);
    }
  }
  return out;
}

// The import cycles: each strongly connected group of two or more modules (or
// a module importing itself), its members sorted.
export function importCycles(graph) {
  let next = 0;
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const cycles = [];
  const visit = (v) => {
    index.set(v, next);
    low.set(v, next);
    next += 1;
    stack.push(v);
    onStack.add(v);
    for (const w of graph[v] || []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) {
        low.set(v, Math.min(low.get(v), index.get(w)));
      }
    }
    if (low.get(v) !== index.get(v)) return;
    const group = [];
    let w;
    do {
      w = stack.pop();
      onStack.delete(w);
      group.push(w);
    } while (w !== v);
    if (group.length > 1 || (graph[v] || []).includes(v)) cycles.push(group.sort().join(' <-> '));
  };
  for (const v of Object.keys(graph)) if (!index.has(v)) visit(v);
  return cycles;
}

// Every module of public/js: {rel: source}.
function pageSources() {
  const out = {};
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.js')) out[path.relative(JS_ROOT, full).split(path.sep).join('/')] = fs.readFileSync(full, 'utf8');
    }
  };
  walk(JS_ROOT);
  return out;
}

test('the checks find what they look for: upward imports, cycles, every import form', () => {
  const graph = importGraph({
    'core/a.js': "import { b } from './b.js';\nexport * from '../paint/p.js';",
    'core/b.js': "import { a } from './a.js';\n// import { x } from '../ui/x.js';",
    'paint/p.js': "const m = await import('../ui/u.js');",
    'ui/u.js': "import '../main.js';\nimport { s } from '../state.js';",
    'state.js': '',
    'main.js': "import { u } from './ui/u.js';",
  });
  assert.deepEqual(upwardImports(graph).sort(), [
    'core/a.js -> paint/p.js',
    'paint/p.js -> ui/u.js',
    'ui/u.js -> main.js',
  ]);
  assert.deepEqual(importCycles(graph).sort(), ['core/a.js <-> core/b.js', 'main.js <-> ui/u.js']);
});

test('no page module imports from a higher layer', () => {
  assert.deepEqual(upwardImports(importGraph(pageSources())), []);
});

test('no page modules import each other in a cycle', () => {
  assert.deepEqual(importCycles(importGraph(pageSources())), []);
});

test('every import of the page names a module that exists', () => {
  const sources = pageSources();
  const missing = [];
  for (const [from, deps] of Object.entries(importGraph(sources))) for (const to of deps) if (!(to in sources)) missing.push(`${from} -> ${to}`);
  assert.deepEqual(missing, []);
});

// The names a module exports, read from its source.
function exportsOf(src) {
  const names = new Set();
  for (const m of src.matchAll(/\bexport\s+(?:async\s+)?(?:function\*?|const|let|var|class)\s+([A-Za-z_$][\w$]*)/g)) names.add(m[1]);
  for (const m of src.matchAll(/\bexport\s*\*\s*as\s+([A-Za-z_$][\w$]*)/g)) names.add(m[1]);
  for (const m of src.matchAll(/\bexport\s*\{([^}]*)\}/g)) {
    for (const part of m[1].split(',')) {
      const name = part.trim().split(/\s+as\s+/).pop();
      if (name) names.add(name);
    }
  }
  return names;
}

test('every name a page module imports is exported by the module it names', () => {
  const sources = pageSources();
  const missing = [];
  for (const [from, src] of Object.entries(sources)) {
    for (const m of src.matchAll(/\bimport\s*\{([^}]*)\}\s*from\s*['"](\.[^'"]+)['"]/g)) {
      const to = path.posix.normalize(path.posix.join(path.posix.dirname(from), m[2]));
      if (!(to in sources)) continue;
      const have = exportsOf(sources[to]);
      for (const part of m[1].split(',')) {
        const name = part.trim().split(/\s+as\s+/)[0];
        if (name && !have.has(name)) missing.push(`${from}: ${name} from ${to}`);
      }
    }
  }
  assert.deepEqual(missing, []);
});
