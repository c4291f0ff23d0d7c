import test from 'node:test';
import assert from 'node:assert/strict';
import { pushEntry, stepBack, stepForward, clearStacks, entryBytes, stackBytes } from '../../public/js/core/hist-stack.js';

const fresh = () => ({ undo: [], redo: [] });
const applied = [];
const apply = (e, dir) => applied.push(`${dir}:${e.n}`);

test('the limit drops the oldest entries and only at a push', () => {
  const h = fresh();
  for (let n = 1; n <= 11; n++) pushEntry(h, { n }, 10);
  assert.deepEqual(h.undo.map((e) => e.n), [2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
  // lowering the limit changes nothing until the next push
  const dropped = pushEntry(h, { n: 12 }, 3);
  assert.deepEqual(dropped.map((e) => e.n), [2, 3, 4, 5, 6, 7, 8, 9]);
  assert.deepEqual(h.undo.map((e) => e.n), [10, 11, 12]);
});

test('undo and redo move entries between the stacks in order', () => {
  const h = fresh();
  applied.length = 0;
  pushEntry(h, { n: 1 }, 40);
  pushEntry(h, { n: 2 }, 40);
  assert.equal(stepBack(h, apply).n, 2);
  assert.equal(stepBack(h, apply).n, 1);
  assert.equal(stepBack(h, apply), null);
  assert.equal(stepForward(h, apply).n, 1);
  assert.deepEqual(applied, ['undo:2', 'undo:1', 'redo:1']);
  assert.deepEqual(h.undo.map((e) => e.n), [1]);
  assert.deepEqual(h.redo.map((e) => e.n), [2]);
});

test('a push after undo empties redo', () => {
  const h = fresh();
  pushEntry(h, { n: 1 }, 40);
  pushEntry(h, { n: 2 }, 40);
  stepBack(h, () => {});
  stepBack(h, () => {});
  pushEntry(h, { n: 3 }, 40);
  assert.deepEqual(h.redo, []);
  assert.equal(stepForward(h, () => {}), null);
  assert.deepEqual(h.undo.map((e) => e.n), [3]);
});

test('an entry that fails to apply stays where it was', () => {
  const h = fresh();
  pushEntry(h, { n: 1 }, 40);
  assert.throws(() => stepBack(h, () => { throw new Error('boom'); }));
  assert.deepEqual(h.undo.map((e) => e.n), [1]);
  assert.equal(h.redo.length, 0);
});

test('byte estimates: tiles, whole copies and snapshots', () => {
  const tile = { before: new Uint8ClampedArray(1000), after: new Uint8ClampedArray(1000) };
  assert.ok(entryBytes({ t: 'px', tiles: [tile, tile] }) >= 4000);
  assert.ok(entryBytes({ t: 'px', before: { width: 10, height: 10 }, after: { width: 10, height: 10 } }) >= 800);
  const deep = { layers: [{}, {}], pixels: new Map([[1, { width: 100, height: 100 }]]) };
  const shallow = { layers: [{}, {}], pixels: null };
  assert.ok(entryBytes({ t: 'doc', before: deep, after: deep }) >= 80000);
  assert.ok(entryBytes({ t: 'doc', before: shallow, after: shallow }) < 2000);
  const patched = { layers: [{}], pixels: new Map(), patches: new Map([[1, { tiles: [{ data: new Uint8ClampedArray(4096) }] }]]) };
  assert.ok(entryBytes({ t: 'doc', before: patched, after: patched }) >= 8192);
  const h = fresh();
  pushEntry(h, { t: 'doc', before: shallow, after: shallow, bytes: 5 }, 40);
  pushEntry(h, { t: 'doc', before: shallow, after: shallow, bytes: 7 }, 40);
  stepBack(h, () => {});
  assert.equal(stackBytes(h), 12);
  clearStacks(h);
  assert.equal(stackBytes(h), 0);
});
