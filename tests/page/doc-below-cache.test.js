import { test } from 'node:test';
import assert from 'node:assert/strict';
import { belowSteps, BelowCache } from '../../public/js/core/below-cache.js';
import { compositePlan } from '../../public/js/core/composite-plan.js';

const L = (id, over = {}) => ({ id, visible: true, opacity: 1, blend: 'source-over', clip: false, ...over });

test('the steps below the painted group', () => {
  const layers = [L(1), L(2, { opacity: 0.5 }), L(3), L(4, { clip: true }), L(5, { clip: true }), L(6)];
  const plan = compositePlan(layers, 4, {});
  const cases = [
    // painted index, steps below
    [0, 0], [1, 1], [2, 2], [3, 2], [4, 2], [5, 5],
  ];
  for (const [at, want] of cases) assert.equal(belowSteps(plan, layers, at).count, want, `layer ${at}`);
  const k1 = belowSteps(plan, layers, 5).key;
  // any change below gives another key: opacity, blend, visibility, order, clipping
  const changes = [
    (ls) => { ls[1].opacity = 0.6; },
    (ls) => { ls[0].blend = 'multiply'; },
    (ls) => { ls[2].visible = false; },
    (ls) => { [ls[0], ls[1]] = [ls[1], ls[0]]; },
    (ls) => { ls[4].clip = false; },
  ];
  for (const change of changes) {
    const ls = layers.map((l) => ({ ...l }));
    change(ls);
    assert.notEqual(belowSteps(compositePlan(ls, 4, {}), ls, 5).key, k1);
  }
  // a hidden layer below leaves fewer steps but the split stays at the group
  const ls = layers.map((l) => ({ ...l }));
  ls[0].visible = false;
  assert.equal(belowSteps(compositePlan(ls, 4, {}), ls, 2).count, 1);
});

test('the cache redraws only when its inputs change', () => {
  let draws = 0;
  const cache = new BelowCache((w, h) => ({ width: w, height: h, getContext: () => ({ clearRect() {} }) }));
  const drawBelow = () => { draws++; };
  const preview = {};
  const sig = { preview, key: 'a', w: 10, h: 10, epoch: 0 };
  assert.equal(cache.get(sig, drawBelow).hit, false);
  assert.equal(cache.get({ ...sig }, drawBelow).hit, true);
  assert.equal(cache.get({ ...sig }, drawBelow).hit, true);
  assert.equal(draws, 1);
  for (const change of [{ key: 'b' }, { preview: {} }, { w: 11 }, { epoch: 1 }]) {
    const before = draws;
    const s = { ...sig, ...change };
    assert.equal(cache.get(s, drawBelow).hit, false);
    assert.equal(draws, before + 1);
    Object.assign(sig, change);
  }
  cache.drop();
  assert.equal(cache.get({ ...sig }, drawBelow).hit, false);
});
