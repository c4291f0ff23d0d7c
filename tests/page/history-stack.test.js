import test from 'node:test';
import assert from 'node:assert/strict';
import { pushEntry, stepBack, stepForward, clearStacks, entryBytes, stackBytes, historyBudget } from '../../public/js/core/hist-stack.js';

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
  const tile = () => ({ before: new Uint8ClampedArray(1000), after: new Uint8ClampedArray(1000) });
  assert.ok(entryBytes({ t: 'px', tiles: [tile(), tile()] }) >= 4000);
  // a block several tiles share (a fill's tiles wholly of its colour) counts once
  const solid = new Uint8ClampedArray(1000);
  const shared = entryBytes({ t: 'px', tiles: [1, 2, 3].map(() => ({ before: null, after: solid })) });
  assert.ok(shared >= 1000 && shared < 2000, `${shared}`);
  assert.ok(entryBytes({ t: 'px', before: { width: 10, height: 10 }, after: { width: 10, height: 10 } }) >= 800);
  const deep = { layers: [{}, {}], pixels: new Map([[1, { width: 100, height: 100 }]]) };
  const shallow = { layers: [{}, {}], pixels: null };
  assert.ok(entryBytes({ t: 'doc', before: deep, after: deep }) >= 80000);
  assert.ok(entryBytes({ t: 'doc', before: shallow, after: shallow }) < 2000);
  const patched = { layers: [{}], pixels: new Map(), patches: new Map([[1, { tiles: [{ data: new Uint8ClampedArray(4096) }] }]]) };
  assert.ok(entryBytes({ t: 'doc', before: patched, after: patched }) >= 8192);
  // tiles still to be read count at their full size, not as nothing
  const pending = { layers: [{}], pixels: null, patches: new Map([[1, { tiles: [{ w: 64, h: 64, data: undefined }] }]]) };
  assert.ok(entryBytes({ t: 'doc', before: shallow, after: pending }) >= 64 * 64 * 4);
  const h = fresh();
  pushEntry(h, { t: 'doc', before: shallow, after: shallow, bytes: 5 }, 40);
  pushEntry(h, { t: 'doc', before: shallow, after: shallow, bytes: 7 }, 40);
  stepBack(h, () => {});
  assert.equal(stackBytes(h), 12);
  clearStacks(h);
  assert.equal(stackBytes(h), 0);
});

test('the byte budget drops the oldest entries but always keeps the newest', () => {
  const cases = [
    // [entry sizes pushed in order, count limit, byte budget, sizes left on undo]
    [[10, 10, 10, 10], 40, 25, [10, 10]],
    [[10, 10, 10, 10], 3, 1000, [10, 10, 10]],
    [[10, 10, 10, 10], 3, 15, [10]],
    [[5, 50], 40, 20, [50]], // one entry over the budget alone still stays
    [[5, 5, 5], 40, Infinity, [5, 5, 5]],
  ];
  for (const [sizes, max, budget, left] of cases) {
    const h = fresh();
    sizes.forEach((bytes, n) => pushEntry(h, { n, bytes }, max, budget));
    assert.deepEqual(h.undo.map((e) => e.bytes), left, `${sizes} under ${max} / ${budget}`);
    assert.equal(h.undo.at(-1).n, sizes.length - 1, 'the newest entry is on top');
    assert.ok(stackBytes(h) <= Math.max(budget, sizes.at(-1)));
  }
});

test('after budget drops undo walks back through the kept entries only', () => {
  const h = fresh();
  for (let n = 1; n <= 6; n++) pushEntry(h, { n, bytes: 100 }, 40, 350);
  const seen = [];
  while (stepBack(h, (e) => seen.push(e.n)));
  assert.deepEqual(seen, [6, 5, 4]);
  while (stepForward(h, (e) => seen.push(e.n)));
  assert.deepEqual(seen, [6, 5, 4, 4, 5, 6]);
});

test('the budget is 1 GiB or a quarter of the device memory, whichever is smaller', () => {
  const GIB = 2 ** 30;
  for (const [memory, budget] of [[undefined, GIB], [0, GIB], [8, GIB], [4, GIB], [2, GIB / 2], [0.5, GIB / 8], ['x', GIB]]) {
    assert.equal(historyBudget(memory), budget, `device memory ${memory}`);
  }
});

test('a whole-copy entry counts both of its copies', () => {
  const side = { width: 100, height: 100, data: null };
  assert.ok(entryBytes({ t: 'px', whole: { before: side, after: side }, tiles: null }) >= 80000);
});
