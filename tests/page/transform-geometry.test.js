// The free transform box's maths: handle positions and zones, what each kind
// of drag does (anchor kept, Shift rules, the 1 % floor, mirrored axes), the
// read-out, and the box of drawn pixels and of a selection.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  framePoint, tfCorners, tfHandles, tfZone, zoneCursor, dragBox, readout, contentBBox, liftRegion,
  pointsBox, isUnmoved,
} from '../../public/js/paint/transform-geometry.js';

const box = (o = {}) => ({ w: 100, h: 50, cx: 100, cy: 100, sx: 1, sy: 1, rot: 0, ...o });
const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);

test('corners and handles sit on the turned, scaled box in their fixed order', () => {
  const t = box({ rot: Math.PI / 2, sx: 2 });
  const c = tfCorners(t);
  // the frame's top-left (-50, -25) scaled to (-100, -25), turned a quarter clockwise: (25, -100)
  near(c[0].x, 125, 'corner 0 x');
  near(c[0].y, 0, 'corner 0 y');
  assert.deepEqual(tfHandles(box()).map((h) => [h.hx, h.hy]),
    [[-1, -1], [-1, 0], [-1, 1], [0, -1], [0, 1], [1, -1], [1, 0], [1, 1]]);
  const mid = tfHandles(box()).find((h) => h.hx === 1 && h.hy === 0);
  assert.deepEqual([mid.x, mid.y], [150, 100]);
});

test('zones: a handle within 10 screen pixels, inside the box, anywhere else', () => {
  const cases = [
    ['on a corner', box(), { x: 52, y: 77 }, 1, { kind: 'scale', hx: -1, hy: -1 }],
    ['9 screen pixels away at 3x', box(), { x: 53, y: 75 }, 3, { kind: 'scale', hx: -1, hy: -1 }],
    ['10 screen pixels away at 2x', box(), { x: 55, y: 75 }, 2, { kind: 'move' }],
    ['inside', box(), { x: 120, y: 110 }, 1, { kind: 'move' }],
    ['inside a mirrored box', box({ sx: -1 }), { x: 140, y: 110 }, 1, { kind: 'move' }],
    ['outside', box(), { x: 200, y: 100 }, 1, { kind: 'rotate' }],
    ['outside once turned', box({ rot: Math.PI / 2 }), { x: 140, y: 100 }, 1, { kind: 'rotate' }],
  ];
  for (const [name, t, p, scale, want] of cases) assert.deepEqual(tfZone(t, p, scale), want, name);
  assert.equal(tfZone(null, { x: 0, y: 0 }, 1), null);
  assert.deepEqual([null, { kind: 'move' }, { kind: 'rotate' }, { kind: 'scale', hx: 1, hy: 0 }].map(zoneCursor),
    ['default', 'move', 'alias', 'nwse-resize']);
});

test('moving and turning: the centre follows the pointer; Shift turns in 15-degree steps from no turn', () => {
  const t = box();
  const moved = dragBox(t, { kind: 'move' }, { x: 100, y: 100 }, { x: 130, y: 90 });
  assert.deepEqual([moved.cx, moved.cy, moved.sx, moved.rot], [130, 90, 1, 0]);
  const rotate = { kind: 'rotate' };
  const free = dragBox(t, rotate, { x: 200, y: 100 }, { x: 100, y: 200 });
  near(free.rot, Math.PI / 2, 'a quarter turn clockwise');
  const deg = (r) => (r * 180) / Math.PI;
  // 20 degrees snaps to 15, measured from 0 even when the box was already turned by 7
  const to20 = { x: 100 + 100 * Math.cos(Math.PI / 9), y: 100 + 100 * Math.sin(Math.PI / 9) };
  near(deg(dragBox(t, rotate, { x: 200, y: 100 }, to20, true).rot), 15, 'snapped');
  near(deg(dragBox(box({ rot: (7 * Math.PI) / 180 }), rotate, { x: 200, y: 100 }, to20, true).rot), 30, 'from 7 + 20 = 27');
});

test('a handle drag keeps the opposite handle in place and puts the dragged one on the pointer', () => {
  const cases = [
    // [name, box, handle, pointer, want {sx, sy, cx, cy}]
    ['right edge wider', box(), [1, 0], { x: 250, y: 130 }, { sx: 2, sy: 1, cx: 150, cy: 100 }],
    ['bottom right corner', box(), [1, 1], { x: 200, y: 175 }, { sx: 1.5, sy: 2, cx: 125, cy: 125 }],
    ['corner past the opposite corner mirrors', box(), [1, 1], { x: 0, y: 25 }, { sx: -0.5, sy: -1, cx: 25, cy: 50 }],
    ['top left on a turned box', box({ rot: Math.PI }), [-1, -1], { x: 200, y: 150 }, { sx: 1.5, sy: 1.5, cx: 125, cy: 112.5 }],
    ['a mirrored axis stays mirrored', box({ sx: -1 }), [1, 0], { x: 0, y: 100 }, { sx: -1.5, sy: 1, cx: 75, cy: 100 }],
    ['a mirrored axis crossing its anchor turns back', box({ sx: -1 }), [1, 0], { x: 200, y: 100 }, { sx: 0.5, sy: 1, cx: 175, cy: 100 }],
  ];
  for (const [name, t, [hx, hy], p, want] of cases) {
    const hand = tfHandles(t).find((h) => h.hx === hx && h.hy === hy);
    const got = dragBox(t, { kind: 'scale', hx, hy }, { x: hand.x, y: hand.y }, p);
    for (const k of Object.keys(want)) near(got[k], want[k], `${name} ${k}`);
    const anchor = (u) => framePoint({ ...t, ...u }, (-hx * t.w) / 2, (-hy * t.h) / 2);
    near(anchor(got).x, anchor(t).x, `${name}: anchor x stays`);
    near(anchor(got).y, anchor(t).y, `${name}: anchor y stays`);
  }
});

test('Shift on a corner keeps the proportion from the press, on an edge it changes nothing; no axis below 1 %', () => {
  const stretched = box({ sx: 2, sy: 1, cx: 150 }); // 200 x 50 on screen, left edge at 50
  const corner = tfHandles(stretched).find((h) => h.hx === 1 && h.hy === 1);
  const got = dragBox(stretched, { kind: 'scale', hx: 1, hy: 1 }, corner, { x: 350, y: 140 }, true);
  // unconstrained: sx 3, sy 1.8; the larger ratio 1.5 goes to both
  near(got.sx, 3, 'sx');
  near(got.sy, 1.5, 'sy keeps the 2:1 stretch');
  const flipped = dragBox(stretched, { kind: 'scale', hx: 1, hy: 1 }, corner, { x: -50, y: 140 }, true);
  assert.ok(flipped.sx < 0 && flipped.sy > 0, 'Shift keeps the mirroring of the unconstrained drag');
  near(Math.abs(flipped.sx / flipped.sy), 2, 'and the proportion');
  const edge = tfHandles(box()).find((h) => h.hx === 1 && h.hy === 0);
  assert.deepEqual(dragBox(box(), { kind: 'scale', hx: 1, hy: 0 }, edge, { x: 250, y: 160 }, true),
    dragBox(box(), { kind: 'scale', hx: 1, hy: 0 }, edge, { x: 250, y: 160 }, false));
  const floor = [
    ['onto the anchor', { x: 50, y: 100 }, 0.01],
    ['just short of it', { x: 50.5, y: 100 }, 0.01],
    ['just past it', { x: 49.5, y: 100 }, -0.01],
  ];
  for (const [name, p, sx] of floor) near(dragBox(box(), { kind: 'scale', hx: 1, hy: 0 }, edge, p).sx, sx, name);
});

test('the read-out shows magnitudes and whole degrees, not wrapped', () => {
  assert.equal(readout(box({ sx: -0.5, sy: 1.234, rot: 2 * Math.PI })), 'W 50% · H 123% · 360°');
  assert.equal(readout(box({ rot: -Math.PI / 12 })), 'W 100% · H 100% · -15°');
});

test('the lifted region: the drawn pixels, or the selection box on whole pixels from the canvas edge', () => {
  const W = 6, H = 4;
  const data = new Uint8ClampedArray(W * H * 4);
  assert.equal(contentBBox(data, W, H), null, 'an empty raster');
  data[(1 * W + 2) * 4 + 3] = 1;
  data[(2 * W + 4) * 4 + 3] = 255;
  assert.deepEqual(contentBBox(data, W, H), { x: 2, y: 1, w: 3, h: 2 });
  const cases = [
    ['the drawn box without a selection', null, { x: 2, y: 1, w: 3, h: 2 }, { x: 2, y: 1, w: 3, h: 2 }],
    ['nothing drawn, no selection', null, null, null],
    ['a fractional selection', { x: 1.5, y: 2.2, w: 3.1, h: 1 }, null, { x: 1, y: 2, w: 4, h: 1 }],
    ['a selection starting left of the canvas', { x: -3.5, y: -1, w: 5, h: 2 }, null, { x: 0, y: 0, w: 5, h: 2 }],
    ['a selection too thin to lift', { x: 1, y: 1, w: 0, h: 3 }, null, null],
  ];
  for (const [name, sel, content, want] of cases) assert.deepEqual(liftRegion(sel, content), want, name);
  assert.deepEqual(pointsBox([{ x: 3, y: 1 }, { x: -1, y: 4 }]), { x: -1, y: 1, w: 4, h: 3 });
  const region = { x: 10, y: 20, w: 6, h: 4 };
  const still = { w: 6, h: 4, cx: 13, cy: 22, sx: 1, sy: 1, rot: 0 };
  assert.equal(isUnmoved(still, region), true);
  assert.equal(isUnmoved({ ...still, cx: 14 }, region), false);
  assert.equal(isUnmoved({ ...still, sx: -1 }, region), false);
});
