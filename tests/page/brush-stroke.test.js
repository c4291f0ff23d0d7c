import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StrokeCore, stampDiam, stampAlpha, MAX_STEPS } from '../../public/js/paint/stroke.js';
import { symmetricPoints } from '../../public/js/paint/symmetry.js';
import { DOT_BRUSH, BUILTIN_BRUSHES } from '../../public/js/paint/brushes.js';

// A 2D context that records every drawImage with the state it was drawn in.
function recorder() {
  const draws = [];
  let tf = { tx: 0, ty: 0, rot: 0 };
  const stack = [];
  const ctx = {
    globalAlpha: 1,
    globalCompositeOperation: 'source-over',
    imageSmoothingEnabled: true,
    save() { stack.push({ ...tf }); },
    restore() { tf = stack.pop(); },
    translate(x, y) { tf.tx += x; tf.ty += y; },
    rotate(a) { tf.rot += a; },
    drawImage(tip, x, y, w, h) {
      draws.push({ tip, x, y, w, h, cx: tf.tx + x + w / 2, cy: tf.ty + y + h / 2, rot: tf.rot,
        alpha: ctx.globalAlpha, op: ctx.globalCompositeOperation, smooth: ctx.imageSmoothingEnabled });
    },
  };
  return { ctx, draws };
}

const fakeTip = (preset, size, colour, aa) => ({ preset, size, colour, aa });
const pen = (over = {}) => ({ tip: 'round', hardness: 1, spacing: 0.1, flow: 1, pSize: false, pOp: false, ...over });
const make = (preset, size, opts = {}) => {
  const r = recorder();
  const s = new StrokeCore(r.ctx, preset, '#112233', size, { makeTip: fakeTip, ...opts });
  return { s, draws: r.draws };
};

test('stamp diameter follows pressure and the start taper', () => {
  const cases = [
    // preset, size, pr, n, expected diameter
    [pen({ pSize: true }), 10, 0, 0, 1.2],
    [pen({ pSize: true }), 10, 1, 0, 10],
    [pen({ pSize: true }), 10, 0.5, 0, 5.6],
    [pen(), 10, 0, 0, 10],
    [pen({ taper: true }), 20, 1, 0, 5],
    [pen({ taper: true }), 20, 1, 9, 20 * 0.97],
    [pen({ taper: true }), 20, 1, 10, 20],
    [pen({ taper: true }), 20, 1, 500, 20],
    [pen({ pSize: true }), 0.5, 0, 0, 0.5],
  ];
  for (const [preset, size, pr, n, want] of cases) {
    assert.ok(Math.abs(stampDiam(preset, size, pr, n) - want) < 1e-9, `${JSON.stringify(preset)} pr ${pr} n ${n}`);
  }
});

test('tapered stroke stamps a quarter, then 97% at the tenth, full from the eleventh', () => {
  const { s, draws } = make(pen({ taper: true, spacing: 0.05 }), 20);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 200, y: 0, pr: 1 });
  assert.ok(draws.length > 12);
  assert.equal(draws[0].w, 5);
  assert.ok(Math.abs(draws[9].w - 19.4) < 1e-9);
  assert.equal(draws[10].w, 20);
  assert.equal(draws[20].w, 20);
});

test('stamp alpha: flow, or flow times pressure (at least 0.05) when pressure sets opacity', () => {
  const cases = [
    [pen({ flow: 0.5 }), 0.1, 0.5],
    [pen({ flow: 0.5, pOp: true }), 1, 0.5],
    [pen({ flow: 0.5, pOp: true }), 0.5, 0.25],
    [pen({ flow: 0.8, pOp: true }), 0, 0.04],
    [pen({ flow: 1, pOp: true }), 2, 1],
  ];
  for (const [preset, pr, want] of cases) assert.ok(Math.abs(stampAlpha(preset, pr) - want) < 1e-12);
});

test('spacing walk lays evenly spaced stamps across segments with carry', () => {
  // size 10, spacing 0.1 → one stamp per document pixel, whatever the segment lengths
  const { s, draws } = make(pen(), 10);
  const xs = [0, 0.3, 2.75, 2.9, 7.1, 10];
  for (const x of xs) s.add({ x, y: 5, pr: 1 });
  const got = draws.map((d) => +d.cx.toFixed(6));
  assert.deepEqual(got, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
  assert.equal(s.n, 11);
  for (const d of draws) assert.equal(d.op, 'source-over');
});

test('minimum step: 0.4 px anti-aliased, 0.9 px hard-edged', () => {
  const cases = [
    // preset, size, aa, distance, expected stamps after the first
    [pen({ spacing: 0.02 }), 3, true, 4, 10],
    [pen({ spacing: 0.02 }), 3, false, 9, 10],
    [DOT_BRUSH, 1, false, 9, 10],
    [pen({ spacing: 1 }), 5, true, 20, 4],
  ];
  for (const [preset, size, aa, dist, want] of cases) {
    const { s, draws } = make(preset, size, { aa });
    s.add({ x: 0, y: 0, pr: 1 });
    s.add({ x: dist + 1e-9, y: 0, pr: 1 });
    assert.equal(draws.length - 1, want, `${preset.tip} size ${size} aa ${aa}`);
  }
});

test('points closer than 0.001 px add nothing and the next is measured from the earlier one', () => {
  const { s, draws } = make(pen(), 10);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 0.0005, y: 0, pr: 1 });
  assert.equal(s.last.x, 0);
  s.add({ x: 0.0009, y: 0, pr: 1 });
  assert.equal(s.last.x, 0);
  s.add({ x: 3, y: 0, pr: 1 });
  assert.deepEqual(draws.map((d) => Math.round(d.cx)), [0, 1, 2, 3]);
});

test('spacing follows the pressure along the segment', () => {
  const { s, draws } = make(pen({ pSize: true, spacing: 0.5 }), 20);
  s.add({ x: 0, y: 0, pr: 0 });
  s.add({ x: 100, y: 0, pr: 1 });
  const gaps = [];
  for (let i = 1; i < draws.length; i++) gaps.push(draws[i].cx - draws[i - 1].cx);
  for (let i = 1; i < gaps.length; i++) assert.ok(gaps[i] >= gaps[i - 1] - 1e-9, 'gaps widen as pressure grows');
  assert.ok(Math.abs(gaps[0] - 1.2) < 1e-9);
});

test('one segment is bounded at 100,000 stamps', () => {
  const { s, draws } = make(pen({ spacing: 0 }), 1);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 1e6, y: 0, pr: 1 });
  assert.equal(draws.length, 1 + MAX_STEPS);
});

test('hard edges land on whole pixels with whole sizes and no smoothing', () => {
  const { s, draws } = make(pen({ spacing: 0.3 }), 3, { aa: false });
  s.add({ x: 10.3, y: 4.7, pr: 1 });
  s.add({ x: 17.9, y: 9.2, pr: 1 });
  for (const d of draws) {
    assert.ok(Number.isInteger(d.x) && Number.isInteger(d.y), `${d.x},${d.y}`);
    assert.equal(d.w, 3);
    assert.equal(d.smooth, false);
  }
  // the first stamp: floor(10.3 − 1.5 + 0.5), floor(4.7 − 1.5 + 0.5)
  assert.deepEqual([draws[0].x, draws[0].y], [9, 3]);
});

test('square tips also land on whole pixels with anti-aliasing on', () => {
  const { s, draws } = make({ ...DOT_BRUSH }, 1.4, { aa: true });
  s.add({ x: 2.2, y: 2.6, pr: 1 });
  assert.deepEqual([draws[0].x, draws[0].y, draws[0].w], [2, 2, 1]);
});

test('symmetry stamps every position and counts one stamp per position', () => {
  const mirror = (p) => symmetricPoints(p, 'radial', 6, 50, 50);
  const { s, draws } = make(pen({ taper: true }), 10, { mirror });
  s.add({ x: 80, y: 50, pr: 1 });
  assert.equal(draws.length, 6);
  assert.equal(s.n, 1);
  for (const d of draws) assert.equal(d.w, 2.5);
  const angles = draws.map((d) => Math.round((Math.atan2(d.cy - 50, d.cx - 50) * 180) / Math.PI));
  assert.deepEqual(angles, [0, 60, 120, 180, -120, -60]);
});

test('follow turns each stamp along the stroke; no scatter then', () => {
  const { s, draws } = make(pen({ follow: true, scatter: 0.5 }), 10);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 0, y: 5, pr: 1 });
  assert.ok(Math.abs(draws[0].rot) < 1e-9, 'first stamp faces right (point behind is to the left)');
  for (const d of draws.slice(1)) {
    assert.ok(Math.abs(d.rot - Math.PI / 2) < 1e-9);
    assert.ok(Math.abs(d.cx) < 1e-9, 'no scatter with follow');
  }
});

test('scatter offsets stay within scatter × diameter; variants make that many tips', () => {
  let k = 0;
  const seq = [0, 0.999, 0.5, 0.25, 0.75, 0.1];
  const rand = () => seq[k++ % seq.length];
  const preset = pen({ scatter: 0.5, variants: 4 });
  const { s, draws } = make(preset, 10, { rand });
  assert.equal(s.tips.length, 4);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 30, y: 0, pr: 1 });
  for (const d of draws) assert.ok(Math.abs(d.cy) <= 5 + 1e-9);
  assert.ok(draws.some((d) => Math.abs(d.cy) > 1), 'some offset happened');
});

test('each built-in preset walks a stroke with the fake context', () => {
  for (const preset of BUILTIN_BRUSHES) {
    const { s, draws } = make(preset, preset.size);
    s.add({ x: 0, y: 0, pr: 0.5 });
    s.add({ x: 100, y: 40, pr: 0.8 });
    assert.ok(draws.length >= 2, preset.id);
    assert.equal(s.tips.length, preset.variants || 1);
    for (const d of draws) assert.ok(d.alpha > 0 && d.alpha <= 1 && d.w >= 0.5);
  }
});

test('the touched box holds every stamp, turned and scattered ones included', () => {
  const cases = [pen({ scatter: 0.5, rotate: true }), pen({ pSize: true }), pen({ follow: true })];
  for (const preset of cases) {
    const mirror = (p) => symmetricPoints(p, 'quad', 6, 100, 100);
    const { s, draws } = make(preset, 30, { mirror });
    s.add({ x: 20, y: 30, pr: 0.3 });
    s.add({ x: 70, y: 90, pr: 1 });
    const b = s.bounds;
    for (const d of draws) {
      const half = (d.w * Math.SQRT2) / 2;
      assert.ok(d.cx - half >= b.x0 && d.cx + half <= b.x1 && d.cy - half >= b.y0 && d.cy + half <= b.y1);
    }
    assert.ok(b.x0 < 100 && b.x1 > 130, 'mirrored stamps count');
  }
});

test('the fresh box holds the stamps made since it was last taken', () => {
  const { s, draws } = make(pen(), 10);
  assert.equal(s.takeFresh(), null);
  s.add({ x: 0, y: 0, pr: 1 });
  s.add({ x: 20, y: 0, pr: 1 });
  const f1 = s.takeFresh();
  assert.ok(f1.x0 <= -5 && f1.x1 >= 25);
  assert.equal(s.takeFresh(), null, 'taken');
  const before = draws.length;
  s.add({ x: 40, y: 30, pr: 1 });
  const f2 = s.takeFresh();
  for (const d of draws.slice(before)) {
    assert.ok(d.cx - 5 >= f2.x0 && d.cx + 5 <= f2.x1 && d.cy - 5 >= f2.y0 && d.cy + 5 <= f2.y1);
  }
  assert.ok(f2.x0 > 10, 'only the new stamps');
  assert.ok(s.bounds.x0 <= -5, 'the whole box keeps everything');
});
