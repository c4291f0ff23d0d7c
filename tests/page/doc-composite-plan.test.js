import test from 'node:test';
import assert from 'node:assert/strict';
import { clipGroups, compositePlan, compositeOpFor } from '../../public/js/core/composite-plan.js';

// Layer records with defaults; `overrides` gives overrides per layer.
const L = (...overrides) => overrides.map((s, i) => ({ name: `L${i}`, visible: true, opacity: 1, blend: 'source-over', clip: false, ...s }));
const steps = (plan) => plan.map((s) => [s.index, +s.alpha.toFixed(4), s.clipTo]);

test('clipping groups: runs of clipping layers above a base; the bottom is always a base', () => {
  assert.deepEqual(clipGroups(L({}, { clip: true }, { clip: true }, {}, { clip: true })).map((g) => [g.base, g.clips]),
    [[0, [1, 2]], [3, [4]]]);
  assert.deepEqual(clipGroups(L({ clip: true }, {})).map((g) => [g.base, g.clips]), [[0, []], [1, []]]);
  assert.deepEqual(clipGroups(L({ clip: true }, { clip: true })).map((g) => [g.base, g.clips]), [[0, [1]]]);
});

test('the composite plan follows the stacking rules', async (t) => {
  const cases = [
    { name: 'a clipping layer keeps its own opacity and blend, not the base\'s',
      layers: L({ opacity: 0.5, blend: 'multiply' }, { clip: true, opacity: 0.25, blend: 'screen' }),
      want: [[0, 0.5, null], [1, 0.25, 0]], blends: ['multiply', 'screen'] },
    { name: 'a hidden base leaves its whole group out',
      layers: L({}, { visible: false }, { clip: true }, { clip: true }, {}),
      want: [[0, 1, null], [4, 1, null]] },
    { name: 'a hidden clipping layer leaves only itself out',
      layers: L({}, { clip: true, visible: false }, { clip: true }),
      want: [[0, 1, null], [2, 1, 0]] },
    { name: 'a clipping layer at the bottom draws as an ordinary layer',
      layers: L({ clip: true, opacity: 0.7 }, {}),
      want: [[0, 0.7, null], [1, 1, null]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const plan = compositePlan(c.layers, 0, { display: true });
      assert.deepEqual(steps(plan), c.want);
      if (c.blends) assert.deepEqual(plan.map((s) => s.blend), c.blends);
    });
  }
});

test('onion skin: neighbours fade by 0.3 / d, the background stays, flatten ignores it', () => {
  const layers = L({}, {}, {}, {}, {}, {}, {}, {});
  const opts = { onion: true, onionCount: 2, bg: true };
  assert.deepEqual(steps(compositePlan(layers, 5, { ...opts, display: true })),
    [[0, 1, null], [3, 0.15, null], [4, 0.3, null], [5, 1, null], [6, 0.3, null], [7, 0.15, null]]);
  assert.deepEqual(steps(compositePlan(layers, 5, { ...opts, display: false })).map((s) => s[1]), [1, 1, 1, 1, 1, 1, 1, 1]);
  // without the background rule the bottom layer is just another frame
  assert.deepEqual(steps(compositePlan(layers, 1, { ...opts, bg: false, display: true })).map((s) => s[0]), [0, 1, 2, 3]);
});

test('onion skin fades a whole group by the base\'s distance and multiplies layer opacity', () => {
  const layers = L({}, {}, { opacity: 0.5 }, { clip: true }, {});
  assert.deepEqual(steps(compositePlan(layers, 4, { display: true, onion: true, onionCount: 2, bg: true })),
    [[0, 1, null], [2, 0.075, null], [3, 0.15, 2], [4, 1, null]]);
});

test('show only active keeps the whole group of an active clipping layer', () => {
  const layers = L({}, {}, { clip: true }, { clip: true }, {});
  const plan = compositePlan(layers, 3, { display: true, onlyActive: true });
  assert.deepEqual(steps(plan), [[1, 1, null], [2, 1, 1], [3, 1, 1]]);
  assert.equal(compositePlan(layers, 3, { display: false, onlyActive: true }).length, 5);
});

test('the layer write rule: erasing wins, alpha lock paints atop', () => {
  const cases = [
    [{ alphaLock: false }, false, 'source-over'],
    [{ alphaLock: true }, false, 'source-atop'],
    [{ alphaLock: true }, true, 'destination-out'],
    [{ alphaLock: false }, true, 'destination-out'],
  ];
  for (const [layer, erase, op] of cases) assert.equal(compositeOpFor(layer, erase), op);
});
