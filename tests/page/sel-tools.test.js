// Tool geometry: Shift constraints of shapes, selection boxes, too-small gestures, combinations.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lineEnd, boxSize } from '../../public/js/paint/tools/shape.js';
import { spanBox, pointsBox, tooSmall, selCombo } from '../../public/js/paint/tools/select.js';

const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} vs ${b}`);

test('a Shift line keeps its length and turns to the nearest 45 degrees', () => {
  const a = { x: 10, y: 10 };
  const cases = [
    { deg: 50, want: 45 },
    { deg: 30, want: 45 },
    { deg: 20, want: 0 },
    { deg: -70, want: -90 },
    { deg: 170, want: 180 },
  ];
  for (const c of cases) {
    const r = 100, t = c.deg * Math.PI / 180;
    const e = lineEnd(a, { x: a.x + r * Math.cos(t), y: a.y + r * Math.sin(t) }, true);
    near(Math.hypot(e.x - a.x, e.y - a.y), r, `${c.deg} length`);
    near(Math.atan2(e.y - a.y, e.x - a.x), c.want * Math.PI / 180, `${c.deg} angle`);
  }
  assert.deepEqual(lineEnd(a, { x: 13, y: 50 }, false), { x: 13, y: 50 });
});

test('Shift rectangles become squares, keeping the signs of their sides', () => {
  const cases = [
    { a: [10, 10], b: [40, 20], even: true, want: [30, 30] },
    { a: [10, 10], b: [40, 20], even: false, want: [30, 10] },
    { a: [10, 10], b: [0, 30], even: true, want: [-20, 20] },
    { a: [10, 10], b: [10, 0], even: true, want: [10, -10] },
    { a: [5, 5], b: [-5, -8], even: true, want: [-13, -13] },
  ];
  for (const c of cases) {
    const s = boxSize({ x: c.a[0], y: c.a[1] }, { x: c.b[0], y: c.b[1] }, c.even);
    assert.deepEqual([s.w, s.h], c.want, JSON.stringify(c));
  }
});

test('selection gestures: boxes, the too-small rule and the combination keys', () => {
  assert.deepEqual(spanBox({ x: 30, y: 5 }, { x: 10, y: 25 }), { x: 10, y: 5, w: 20, h: 20 });
  // edges land on whole pixels (halves up), so a filled box has no half-covered border
  assert.deepEqual(spanBox({ x: 10.4, y: 5.5 }, { x: 30.6, y: 24.49 }), { x: 10, y: 6, w: 21, h: 18 });
  assert.deepEqual(pointsBox([{ x: 3, y: 9 }, { x: -1, y: 4 }, { x: 7, y: 5 }]), { x: -1, y: 4, w: 8, h: 5 });
  const cases = [
    { mode: 'rect', r: { w: 1.9, h: 50 }, pts: 9, small: true },
    { mode: 'rect', r: { w: 2, h: 2 }, pts: 1, small: false },
    { mode: 'ellipse', r: { w: 50, h: 1 }, pts: 9, small: true },
    { mode: 'lasso', r: { w: 50, h: 50 }, pts: 2, small: true },
    { mode: 'lasso', r: { w: 0, h: 0 }, pts: 3, small: false },
  ];
  for (const c of cases) assert.equal(tooSmall(c.mode, new Array(c.pts).fill({ x: 0, y: 0 }), c.r), c.small, JSON.stringify(c));
  assert.equal(selCombo({ shiftKey: true, altKey: true }), 'add');
  assert.equal(selCombo({ altKey: true }), 'sub');
  assert.equal(selCombo({}), 'new');
});
