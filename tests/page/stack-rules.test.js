// Which layers a merge folds together, and how far centring moves content.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeSets, centreShift } from '../../public/js/features/stack-rules.js';

// A layer record from a short code: "h" hidden, "c" clips to the layer below.
function L(code = '') {
  const f = code.split(' ');
  return { visible: !f.includes('h'), clip: f.includes('c'), opacity: 1, blend: 'source-over' };
}

test('merge sets: the layers merged and the layers left, in stack order', () => {
  const cases = [
    { name: 'one layer merges nothing', stack: [''], all: false, want: null },
    { name: 'one layer, merge all', stack: [''], all: true, want: null },
    { name: 'a hidden layer in the middle stays out', stack: ['', 'h', ''], all: false, want: { kept: [0, 2], rest: [1] } },
    { name: 'merge all takes hidden layers too', stack: ['', 'h', ''], all: true, want: { kept: [0, 1, 2], rest: [] } },
    { name: 'a hidden clipping layer stays out', stack: ['', 'c h', ''], all: false, want: { kept: [0, 2], rest: [1] } },
    { name: 'a visible clipping layer on a hidden base stays with its base', stack: ['', 'h', 'c', 'c h', ''], all: false, want: { kept: [0, 4], rest: [1, 2, 3] } },
    { name: 'a clipping layer on a visible base merges', stack: ['h', '', 'c'], all: false, want: { kept: [1, 2], rest: [0] } },
    { name: 'everything hidden', stack: ['h', 'h'], all: false, want: { kept: [], rest: [0, 1] } },
  ];
  for (const c of cases) assert.deepEqual(mergeSets(c.stack.map(L), c.all), c.want, c.name);
});

test('centre shift: halves round up, each axis only when asked', () => {
  const cases = [
    { name: '11 px box at x 0 on 100 px', box: [0, 0, 11, 11], size: [100, 100], axes: [true, false], want: { dx: 45, dy: 0 } },
    { name: 'both axes', box: [0, 0, 11, 11], size: [100, 100], axes: [true, true], want: { dx: 45, dy: 45 } },
    { name: 'vertical only', box: [10, 80, 20, 20], size: [100, 100], axes: [false, true], want: { dx: 0, dy: -40 } },
    { name: 'a negative half rounds up', box: [1, 0, 10, 10], size: [11, 10], axes: [true, false], want: { dx: 0, dy: 0 } },
    { name: 'a positive half rounds up', box: [0, 0, 10, 10], size: [11, 10], axes: [true, false], want: { dx: 1, dy: 0 } },
    { name: 'already centred', box: [45, 45, 10, 10], size: [100, 100], axes: [true, true], want: { dx: 0, dy: 0 } },
  ];
  for (const c of cases) {
    const [x, y, w, h] = c.box;
    const got = centreShift({ x, y, w, h }, c.size[0], c.size[1], ...c.axes);
    assert.deepEqual(got, c.want, c.name);
    assert.ok(!Object.is(got.dx, -0) && !Object.is(got.dy, -0), `${c.name}: no -0`);
  }
});
