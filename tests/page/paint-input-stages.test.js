import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pointerPressure, PressPressure } from '../../public/js/paint/pressure.js';
import { snapPoint, dragAngle } from '../../public/js/paint/snap.js';
import { smoothFactor, smoothToward, catchUpPoints, stabLevelOf } from '../../public/js/paint/stabilizer.js';
import { arcPoints } from '../../public/js/paint/circle-walk.js';
import { decideQuickShape, shapePoints, shapeMessage, holdStep, HOLD_MS } from '../../public/js/paint/quick-shape.js';
import { symmetricPoints, radialCount } from '../../public/js/paint/symmetry.js';
import { retaperPoints, taperLength, retaperPreset } from '../../public/js/paint/retaper.js';

const near = (a, b, eps = 1e-9) => Math.abs(a - b) < eps;
const nearPt = (p, q, eps = 1e-9) => near(p.x, q.x, eps) && near(p.y, q.y, eps);

test('pressure curve', () => {
  const cases = [
    ['pen', 0, 0.85, Math.pow(0.5, 0.85)],
    ['pen', 1, 0.85, 1],
    ['pen', 0.25, 1, 0.25],
    ['pen', 0.25, 2, 0.0625],
    ['pen', 0.5, 0.3, Math.pow(0.5, 0.3)],
    ['mouse', 0, 0.85, 1],
    ['mouse', 0.5, 2, 1],
    ['touch', 0.3, 0.85, 1],
  ];
  for (const [type, p, g, want] of cases) assert.ok(near(pointerPressure(type, p, g), want), `${type} ${p} ${g}`);
  assert.ok(near(pointerPressure('pen', 0), 0.5 ** 0.85));
  assert.ok(near(0.5 ** 0.85, 0.5548, 1e-4));
});

test('the pressure stage of a press: a pen\'s 0 keeps the last reading, waits for the first, or is 0.5 when none comes', () => {
  const pen = (pressure) => ({ pointerType: 'pen', pressure });
  // Feeds raw pressures as one press (the first is the press); returns each delivered
  // point's raw pressure (gamma 1) by its index, then what the release drains.
  const run = (raws, { type = 'pen', canWait = true } = {}) => {
    const st = new PressPressure(1, canWait);
    const got = [];
    raws.forEach((r, i) => {
      for (const [p] of st.feed({ x: i, y: 0 }, { pointerType: type, pressure: r })) got.push([p.x, p.pr]);
    });
    for (const [p] of st.drain()) got.push([p.x, p.pr]);
    return got;
  };
  const cases = [
    { name: 'a flick whose pressure falls to 0 keeps its last reading', raws: [0.6, 0.3, 0.1, 0, 0], want: [[0, 0.6], [1, 0.3], [2, 0.1], [3, 0.1], [4, 0.1]] },
    { name: 'a press at 0 takes the first reading that follows', raws: [0, 0, 0.2, 0.4], want: [[0, 0.2], [1, 0.2], [2, 0.2], [3, 0.4]] },
    { name: 'a pen that never reports draws at 0.5, released in order', raws: [0, 0, 0], want: [[0, 0.5], [1, 0.5], [2, 0.5]] },
    { name: 'readings above 1 count as 1', raws: [1.7, 0], want: [[0, 1], [1, 1]] },
    { name: 'a mouse is always 1', raws: [0, 0.5], type: 'mouse', want: [[0, 1], [1, 1]] },
    { name: 'a tool that cannot wait gets 0.5 until the first reading', raws: [0, 0.3, 0], canWait: false, want: [[0, 0.5], [1, 0.3], [2, 0.3]] },
  ];
  for (const c of cases) assert.deepEqual(run(c.raws, c), c.want, c.name);
  const mouse = new PressPressure(2);
  mouse.feed({ x: 0, y: 0 }, { pointerType: 'mouse', pressure: 0 });
  assert.equal(mouse.current(), 1, 'a mouse press is at full pressure to its release');
  const st = new PressPressure(2);
  assert.ok(near(st.current(), 0.25), 'before any reading: 0.5 after the curve');
  st.feed({ x: 0, y: 0 }, pen(0.5));
  st.feed({ x: 1, y: 0 }, pen(0));
  assert.ok(near(st.current(), 0.25), 'the curve applies to the kept reading');
  assert.deepEqual(st.feed({ x: 2, y: 0 }, pen(0.1)).map(([p]) => p.pr.toFixed(4)), ['0.0100']);
});

test('snap modes', () => {
  const start = { x: 100, y: 100, pr: 0.4 };
  const c = { x: 200, y: 100 };
  const deg = Math.PI / 180;
  const cases = [
    // mode, angle, p, expected
    ['off', 0, { x: 130, y: 77 }, { x: 130, y: 77 }],
    ['parallel', 0, { x: 130, y: 77 }, { x: 130, y: 100 }],
    ['parallel', 90 * deg, { x: 130, y: 77 }, { x: 100, y: 77 }],
    ['parallel', 45 * deg, { x: 110, y: 100 }, { x: 105, y: 105 }],
    ['circle', 0, { x: 200, y: 300 }, { x: 200, y: 200 }],
    ['circle', 0, { x: 250, y: 100 }, { x: 300, y: 100 }],
    ['vanish', 0, { x: 130, y: 77 }, { x: 130, y: 100 }],
    ['radial', 0, { x: 40, y: 3 }, { x: 40, y: 100 }],
  ];
  for (const [mode, angle, p, want] of cases) {
    const q = snapPoint({ ...p, pr: 0.7 }, start, {}, { mode, angle, centre: c, scale: 1 });
    assert.ok(nearPt(q, want), `${mode}: ${JSON.stringify(q)}`);
    assert.equal(q.pr, 0.7, 'pressure passes through');
  }
  // vanishing point with the start on a diagonal from the centre slides along it
  const q = snapPoint({ x: 0, y: 10, pr: 1 }, { x: 10, y: 10 }, {}, { mode: 'vanish', centre: { x: 0, y: 0 } });
  assert.ok(nearPt(q, { x: 5, y: 5 }));
  // the start on the centre: angle 0
  const q0 = snapPoint({ x: 3, y: 7, pr: 1 }, { x: 0, y: 0 }, {}, { mode: 'radial', centre: { x: 0, y: 0 } });
  assert.ok(nearPt(q0, { x: 3, y: 0 }));
  // a circle whose start is the centre has radius 1
  const q1 = snapPoint({ x: 0, y: 9, pr: 1 }, { x: 0, y: 0 }, {}, { mode: 'circle', centre: { x: 0, y: 0 } });
  assert.ok(nearPt(q1, { x: 0, y: 1 }));
});

test('criss-cross: dead zone in screen pixels, then one axis for the whole stroke', () => {
  const start = { x: 0, y: 0, pr: 1 };
  const run = (pts, scale = 1, angle = 0) => {
    const st = {};
    return { out: pts.map((p) => snapPoint({ ...p, pr: 1 }, start, st, { mode: 'crisscross', angle, scale })), st };
  };
  // within 5 screen pixels nothing moves (at scale 2, 2.4 document px is 4.8 screen px)
  let r = run([{ x: 2, y: 1.3 }], 2);
  assert.ok(nearPt(r.out[0], start));
  assert.equal(r.st.axis, undefined);
  // starting mostly along the angle keeps the stroke on that line even when it turns
  r = run([{ x: 6, y: 2 }, { x: 7, y: 40 }, { x: -3, y: 90 }]);
  assert.equal(r.st.axis, 0);
  assert.deepEqual(r.out.map((p) => Math.round(p.y)), [0, 0, 0]);
  assert.deepEqual(r.out.map((p) => Math.round(p.x)), [6, 7, -3]);
  // starting mostly across stays across
  r = run([{ x: 1, y: 6 }, { x: 50, y: 8 }]);
  assert.ok(near(r.st.axis, Math.PI / 2));
  assert.ok(nearPt(r.out[1], { x: 0, y: 8 }));
  // the dead zone is measured on screen: 4 document px at scale 2 is 8 screen px
  r = run([{ x: 4, y: 0 }], 2);
  assert.equal(r.st.axis, 0);
  // a turned snap angle: 30° stroke against a 30° angle stays along it
  const a = Math.PI / 6;
  r = run([{ x: 10 * Math.cos(a), y: 10 * Math.sin(a) + 1 }], 1, a);
  assert.ok(near(r.st.axis, a));
});

test('drag angle for Shift+Alt: only beyond 4 document pixels', () => {
  assert.equal(dragAngle({ x: 0, y: 0 }, { x: 4, y: 0 }), null);
  assert.ok(near(dragAngle({ x: 0, y: 0 }, { x: 5, y: 5 }), Math.PI / 4));
});

test('stabilizer factors and smoothing', () => {
  const cases = [[0, 'off', 0], [6, 'off', 0.285], [20, 'off', 0.95], [10, 'off', 0.475], [30, 'off', 0.95], [20, 'circle', 0], [6, 'parallel', 0]];
  for (const [lv, mode, want] of cases) assert.ok(near(smoothFactor(lv, mode), want), `${lv} ${mode}`);
  // level 0 passes through every point; level 20 moves 5% of the way
  const s0 = { x: 0, y: 0, pr: 1 };
  smoothToward(s0, { x: 10, y: 20, pr: 0.3 }, smoothFactor(0));
  assert.deepEqual(s0, { x: 10, y: 20, pr: 0.3 });
  const s20 = { x: 0, y: 0, pr: 1 };
  smoothToward(s20, { x: 100, y: 0, pr: 0.3 }, smoothFactor(20));
  assert.ok(near(s20.x, 5));
  assert.equal(s20.pr, 0.3, 'pressure is not smoothed');
  // catch-up closes the gap in four equal steps with the last pressure
  const cu = catchUpPoints({ x: 5, y: 0, pr: 0.3 }, { x: 105, y: 40, pr: 0.9 });
  assert.deepEqual(cu.map((p) => [p.x, p.y, p.pr]), [[30, 10, 0.9], [55, 20, 0.9], [80, 30, 0.9], [105, 40, 0.9]]);
});

test('stabilizer level of a preset', () => {
  const cases = [[{ stab: 'global' }, 6, 6], [{}, 4, 4], [{ stab: 0 }, 6, 0], [{ stab: 15 }, 6, 15], [{ stab: '12' }, 6, 12], [null, 3, 3]];
  for (const [preset, g, want] of cases) assert.equal(stabLevelOf(preset, g), want);
});

test('circle walk lays about one point per 2 pixels of arc', () => {
  const c = { x: 0, y: 0 };
  // half a circle of radius 100 in one quick step (through the top)
  const pts = arcPoints({ x: 100, y: 0, pr: 0 }, { x: -100, y: -0.0001, pr: 1 }, c);
  assert.equal(pts.length, Math.ceil((Math.PI * 100) / 2));
  for (const p of pts) assert.ok(near(Math.hypot(p.x, p.y), 100, 1e-6));
  for (let i = 1; i < pts.length; i++) {
    const gap = Math.hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    assert.ok(gap <= 2 && gap > 1.9, `gap ${gap}`);
  }
  assert.ok(nearPt(pts[pts.length - 1], { x: -100, y: -0.0001 }, 1e-6));
  assert.ok(near(pts[pts.length - 1].pr, 1));
  assert.ok(pts[0].y < 0, 'takes the shorter way round');
  // a small step gives one point, the new point itself
  const one = arcPoints({ x: 100, y: 0, pr: 1 }, { x: 100, y: 1, pr: 1 }, c);
  assert.equal(one.length, 1);
  assert.ok(nearPt(one[0], { x: 100, y: 1 }));
});

test('quick shape decision', () => {
  const line = (n, len) => Array.from({ length: n }, (_, i) => ({ x: (i * len) / (n - 1), y: 0, pr: 0.5 }));
  const loop = (n, r, gap = 0.05) => Array.from({ length: n }, (_, i) => {
    const a = (i / (n - 1)) * (Math.PI * 2 - gap);
    return { x: 50 + Math.cos(a) * r, y: 60 + Math.sin(a) * r * 0.5, pr: i % 2 ? 0.2 : 0.6 };
  });
  assert.equal(decideQuickShape(line(5, 200), 1), null, 'fewer than 6 points');
  assert.equal(decideQuickShape(line(6, 29), 1), null, 'under 30 screen pixels');
  assert.equal(decideQuickShape(line(6, 20), 2)?.type, 'line', '20 document px at 200% is 40 screen px');
  const l = decideQuickShape(line(8, 100), 1);
  assert.deepEqual([l.type, l.a, l.b, l.pr], ['line', { x: 0, y: 0 }, { x: 100, y: 0 }, 0.5]);
  const e = decideQuickShape(loop(40, 40), 1);
  assert.equal(e.type, 'ellipse');
  assert.ok(near(e.rx, 40, 0.1) && near(e.ry, 20, 0.1) && near(e.cx, 50, 0.1) && near(e.cy, 60, 0.1));
  assert.ok(near(e.pr, 0.4));
  // ends apart by 0.3 of the bigger side or more make a line
  const open = loop(40, 40, 1.6);
  assert.equal(decideQuickShape(open, 1).type, 'line');
  assert.equal(shapeMessage(e), 'Shape: ellipse');
  assert.equal(shapeMessage(l), 'Shape: straight line — keep holding to adjust');
  const ep = shapePoints(e);
  assert.equal(ep.length, 161);
  assert.ok(nearPt(ep[0], ep[160], 1e-9));
  assert.deepEqual(shapePoints(l).map((p) => [p.x, p.y, p.pr]), [[0, 0, 0.5], [100, 0, 0.5]]);
});

test('a held-still pen is judged by the times of its moves, not by when the page takes them in', () => {
  const anchor = { x: 100, y: 100, t: 1000 };
  const cases = [
    // moves queued behind a busy page arrive late but carry their own times
    [{ x: 100, y: 140, t: 1100 }, 1, 'moved', 'a move made right after the anchor'],
    [{ x: 103, y: 100, t: 1000 + HOLD_MS - 1 }, 1, 'waiting', 'within the slop, not long enough'],
    [{ x: 103, y: 100, t: 1000 + HOLD_MS }, 1, 'held', 'within the slop for the whole wait'],
    [{ x: 103, y: 100, t: 1000 + HOLD_MS }, 4, 'moved', 'the slop is in screen pixels'],
  ];
  for (const [p, scale, want, why] of cases) assert.equal(holdStep(anchor, p, scale, 6), want, why);
});

test('symmetric points for every mode', () => {
  const p = { x: 10, y: 20, pr: 0.5 };
  const cases = [
    ['off', [[10, 20]]],
    ['v', [[10, 20], [90, 20]]],
    ['h', [[10, 20], [10, 40]]],
    ['quad', [[10, 20], [90, 20], [10, 40], [90, 40]]],
  ];
  for (const [mode, want] of cases) {
    const got = symmetricPoints(p, mode, 6, 50, 30);
    assert.deepEqual(got.map((q) => [q.x, q.y]), want, mode);
    for (const q of got) assert.equal(q.pr, 0.5);
    assert.equal(got[0], p, 'the point itself first');
  }
  const rad = symmetricPoints({ x: 60, y: 30, pr: 1 }, 'radial', 4, 50, 30);
  assert.deepEqual(rad.map((q) => [Math.round(q.x), Math.round(q.y)]), [[60, 30], [50, 40], [40, 30], [50, 20]]);
  assert.equal(symmetricPoints(p, 'radial', 24, 50, 30).length, 24);
  for (const [v, want] of [['', 6], ['abc', 6], ['2', 3], ['30', 24], ['8', 8], [12, 12]]) assert.equal(radialCount(v), want);
});

test('retaper grows and shrinks the pressure along a sine over the ends', () => {
  const raw = Array.from({ length: 101 }, (_, i) => ({ x: i, y: 0, pr: 1 }));
  // total 100, size 10 → t = min(30, 80) = 30
  assert.equal(taperLength(100, 10), 30);
  assert.equal(taperLength(0, 10), 1);
  assert.equal(taperLength(100, 1), 8);
  const out = retaperPoints(raw, 10);
  assert.ok(near(out[0].pr, 0.02) && near(out[100].pr, 0.02));
  assert.ok(near(out[15].pr, Math.sin(Math.PI / 4)));
  assert.ok(near(out[50].pr, 1));
  assert.ok(near(out[85].pr, Math.sin(Math.PI / 4)));
  assert.ok(near(out[30].pr, 1) && near(out[70].pr, 1));
  // pressure scales what was recorded
  const half = retaperPoints(raw.map((p) => ({ ...p, pr: 0.5 })), 10);
  assert.ok(near(half[50].pr, 0.5));
  assert.deepEqual(retaperPreset({ pSize: false, taper: true, tip: 'grain' }), { pSize: true, taper: false, tip: 'grain' });
});
