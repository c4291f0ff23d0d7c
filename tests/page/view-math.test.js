import test from 'node:test';
import assert from 'node:assert/strict';
import {
  viewMatrix, screenToDocPoint, docToScreenPoint, anchorPoint, fitScale, rotationLabel, zoomLabel,
  wheelAction, gestureStart, gestureMove, snapRotation, invertMatrix, applyMatrix, viewRendering,
} from '../../public/js/core/view-math.js';

const near = (a, b, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${a} != ${b}`);
const view = (o = {}) => ({ scale: 1, rot: 0, flip: false, tx: 0, ty: 0, ...o });

test('the matrix scales, rotates clockwise, then translates', () => {
  const v = view({ scale: 2, rot: 90, tx: 100, ty: 50 });
  const p = docToScreenPoint(v, 10, 0); // +x turns to +y on screen
  near(p.x, 100); near(p.y, 70);
  const q = docToScreenPoint(view({ scale: 3, tx: 5, ty: 7 }), 1, 1);
  near(q.x, 8); near(q.y, 10);
  const m = viewMatrix(v, false);
  near(m.e, 0); near(m.f, 0);
});

test('mirrored mapping: the left edge of the picture shows on the right', () => {
  const v = view({ flip: true, scale: 1 });
  anchorPoint(v, { x: 50, y: 50 }, 500, 300); // a 100 x 100 document centred at 500, 300
  near(screenToDocPoint(v, 450, 300).x, 100); // left edge on screen = right edge in the document
  near(screenToDocPoint(v, 550, 300).x, 0);
});

test('screenToDoc inverts the matrix for any view', () => {
  for (const o of [{ scale: 0.37, rot: 33 }, { scale: 5, rot: -400, flip: true, tx: -12, ty: 80 }, { scale: 64, rot: 180 }]) {
    const v = view(o);
    const s = docToScreenPoint(v, 123.5, -7.25);
    const d = screenToDocPoint(v, s.x, s.y);
    near(d.x, 123.5, 1e-7); near(d.y, -7.25, 1e-7);
  }
  const m = { a: 2, b: 1, c: -1, d: 3, e: 4, f: 5 };
  const p = applyMatrix(invertMatrix(m), ...Object.values(applyMatrix(m, 3, 4)));
  near(p.x, 3); near(p.y, 4);
  assert.throws(() => invertMatrix({ a: 0, b: 0, c: 0, d: 0, e: 0, f: 0 }));
});

test('anchoring puts the document point on the screen point', () => {
  const v = view({ scale: 2.5, rot: 15, flip: true });
  anchorPoint(v, { x: 40, y: 60 }, 321, 123);
  const p = docToScreenPoint(v, 40, 60);
  near(p.x, 321); near(p.y, 123);
});

test('fit: 20 px margins and at most four times', () => {
  assert.equal(fitScale(1000, 700, 64, 64), 4);
  near(fitScale(1000, 700, 2000, 1000), 0.48);
  near(fitScale(1000, 700, 480, 2000), 0.33);
});

test('labels: rotation normalised to 0..359, zoom as a percentage', () => {
  assert.deepEqual([-15, 0, 359.6, 720, -720.4, 15.4].map(rotationLabel), ['345°', '0°', '0°', '0°', '0°', '15°']);
  assert.deepEqual([1, 0.02, 64, 0.3333].map(zoomLabel), ['100%', '2%', '6400%', '33%']);
});

test('wheel: Alt rotates, Shift pans, otherwise zoom (faster with Ctrl)', () => {
  assert.deepEqual(wheelAction({ deltaY: 10, altKey: true }), { kind: 'rotate', deg: 5 });
  assert.deepEqual(wheelAction({ deltaY: -10, altKey: true }), { kind: 'rotate', deg: -5 });
  assert.deepEqual(wheelAction({ deltaY: 40, shiftKey: true }), { kind: 'pan', dx: -40 });
  assert.deepEqual(wheelAction({ deltaY: 0, deltaX: 40, shiftKey: true }), { kind: 'pan', dx: -40 });
  const slow = wheelAction({ deltaY: 100 });
  const fast = wheelAction({ deltaY: 100, ctrlKey: true, shiftKey: true });
  assert.equal(slow.kind, 'zoom'); assert.equal(fast.kind, 'zoom');
  near(slow.factor, Math.exp(-0.15)); near(fast.factor, Math.exp(-1));
});

test('two-finger gesture: pinch zooms about the midpoint, twists snap near right angles', async (t) => {
  await t.test('pinch doubles the scale and keeps the point under the fingers', () => {
    const v = view({ scale: 1, tx: 10, ty: 20 });
    const g = gestureStart(v, { x: 100, y: 100 }, { x: 200, y: 100 });
    const under = screenToDocPoint(v, 150, 100);
    const moved = gestureMove(v, g, { x: 50, y: 100 }, { x: 250, y: 100 });
    near(v.scale, 2); near(v.rot, 0); assert.equal(moved, true);
    const p = docToScreenPoint(v, under.x, under.y);
    near(p.x, 150); near(p.y, 100);
  });
  await t.test('the picture follows the fingers when they move together', () => {
    const v = view();
    const g = gestureStart(v, { x: 0, y: 0 }, { x: 100, y: 0 });
    gestureMove(v, g, { x: 30, y: 40 }, { x: 130, y: 40 });
    near(v.tx, 30); near(v.ty, 40);
  });
  await t.test('twists ending at 87 snap to 90, at 80 stay, past 180 keeps turning', () => {
    for (const [end, want] of [[87, 90], [80, 80], [-93, -90], [184, 180], [200, 200], [-250, -250]]) {
      const v = view();
      const g = gestureStart(v, { x: 0, y: 0 }, { x: 100, y: 0 });
      for (let i = 1; i <= 10; i++) { // turned in ten moves, as fingers do
        const r = ((end * i) / 10 * Math.PI) / 180;
        gestureMove(v, g, { x: 0, y: 0 }, { x: 100 * Math.cos(r), y: 100 * Math.sin(r) });
      }
      near(v.rot, want, 1e-6);
    }
  });
  await t.test('small moves do not count as moved; the scale clamps', () => {
    const v = view({ scale: 40 });
    const g = gestureStart(v, { x: 0, y: 0 }, { x: 100, y: 0 });
    assert.equal(gestureMove(v, g, { x: 0, y: 0 }, { x: 110, y: 0 }), false);
    gestureMove(v, g, { x: 0, y: 0 }, { x: 1000, y: 0 });
    assert.equal(v.scale, 64);
  });
  assert.equal(snapRotation(44), 44);
  assert.equal(snapRotation(266), 270);
});

test('document pixels show sharp when zoomed in, and from 100 % on a doubled screen', () => {
  const cases = [
    [0.5, 1, 'auto'], [1, 1, 'auto'], [2.5, 1, 'auto'], [2.6, 1, 'pixelated'],
    [0.5, 2, 'auto'], [0.99, 2, 'auto'], [1, 2, 'pixelated'], [1.5, 3, 'pixelated'], [1, 1.5, 'auto'],
  ];
  for (const [scale, dpr, want] of cases) assert.equal(viewRendering(scale, dpr), want, `${scale} at ${dpr}`);
});
