// The generator filters' numbers: the seeded generator's sequence, value
// noise, and that a seed on a canvas size always gives the same marks while
// the grain of Add Noise differs every run and never reaches empty pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  setSeed, rand, valueNoise, cloudPixels, sandPixels, addNoise, focusTriangles, speedLines, burstTriangles, patternShapes,
} from '../../public/js/features/filters/generate.js';

test('rand follows the minimal standard sequence from its seed', () => {
  setSeed(1);
  const got = [rand(), rand(), rand()];
  const want = [16807, 282475249, 1622650073].map((s) => (s - 1) / 2147483646);
  assert.deepEqual(got, want);
  // the 10000th state from seed 1 is the generator's published check value
  setSeed(1);
  for (let i = 0; i < 9999; i++) rand();
  assert.equal(rand(), (1043618065 - 1) / 2147483646);
});

test('value noise stays in 0..1, is smooth, and repeats for a seed', () => {
  const a = valueNoise(40, 30, 8, 3, 7);
  const b = valueNoise(40, 30, 8, 3, 7);
  const c = valueNoise(40, 30, 8, 3, 8);
  assert.ok(a instanceof Float32Array);
  assert.deepEqual(a, b);
  assert.notDeepEqual(a, c);
  let maxStep = 0;
  for (let i = 0; i < a.length; i++) {
    assert.ok(a[i] >= 0 && a[i] <= 1);
    if (i % 40) maxStep = Math.max(maxStep, Math.abs(a[i] - a[i - 1]));
  }
  assert.ok(maxStep < 0.35, `neighbours differ by ${maxStep}`);
});

const blank = (w, h) => ({ data: new Uint8ClampedArray(w * h * 4), width: w, height: h });

test('the same seed on the same size gives the same clouds, sand and lines', () => {
  const c = { x: 30, y: 20 };
  const runs = [
    (seed) => cloudPixels(61, 40, { sc: 40, oct: 3, seed }, '#000000', '#ffffff').data,
    (seed) => sandPixels(blank(61, 40), { den: 30, sz: 2, seed }, '#ff0000').data,
    (seed) => focusTriangles(61, 40, c, { n: 30, inner: 40, w: 8, rnd: 40, seed }),
    (seed) => speedLines(61, 40, { n: 10, a: 30, w: 4, len: 60, seed }),
    (seed) => burstTriangles(61, 40, c, { n: 30, inner: 20, outer: 55, w: 3, seed }),
  ];
  for (const run of runs) {
    // another generator run in between must not disturb the next one
    const first = run(5);
    rand();
    assert.deepEqual(run(5), first);
    assert.notDeepEqual(run(6), first);
  }
});

test('clouds are opaque at a third of the size and run between the two colours', () => {
  const small = cloudPixels(100, 50, { sc: 160, oct: 5, seed: 7 }, '#000000', '#ff0000');
  assert.equal(small.width, 34);
  assert.equal(small.height, 17);
  for (let i = 0; i < small.data.length; i += 4) {
    assert.equal(small.data[i + 3], 255);
    assert.equal(small.data[i + 1], 0);
  }
});

test('sand: the grain count, in the main colour, over a copy of the layer', () => {
  const src = blank(50, 40);
  const out = sandPixels(src, { den: 12, sz: 1, seed: 3 }, '#123456');
  assert.ok(src.data.every((v) => v === 0));
  let painted = 0;
  for (let i = 0; i < out.data.length; i += 4) {
    if (out.data[i + 3]) {
      painted++;
      assert.deepEqual([...out.data.slice(i, i + 4)], [0x12, 0x34, 0x56, 255]);
    }
  }
  // round(2000 * 0.12 * 0.2) = 48 grains, a few landing on the same pixel
  assert.ok(painted <= 48 && painted > 40, `${painted}`);
});

test('add noise: grey or coloured grain, never on empty pixels, different every run', () => {
  const src = { data: new Uint8ClampedArray([100, 100, 100, 255, 50, 60, 70, 0]), width: 2, height: 1 };
  const fixed = [0.9, 0.1, 0.5];
  let k = 0;
  const seq = () => fixed[k++ % 3];
  const mono = addNoise(src, { a: 100, mono: true }, seq);
  assert.deepEqual([...mono.data], [202, 202, 202, 255, 50, 60, 70, 0]);
  k = 0;
  const colour = addNoise(src, { a: 100, mono: false }, seq);
  assert.deepEqual([...colour.data.slice(0, 4)], [202, 0, 100, 255]);
  const big = { data: new Uint8ClampedArray(400).fill(128), width: 10, height: 10 };
  assert.notDeepEqual(addNoise(big, { a: 15, mono: true }).data, addNoise(big, { a: 15, mono: true }).data);
});

test('focus and burst shapes sit around the centre; speed lines run along the angle', () => {
  const c = { x: 50, y: 40 };
  const tris = focusTriangles(100, 80, c, { n: 20, inner: 40, w: 8, rnd: 0, seed: 11 });
  assert.equal(tris.length, 20);
  for (const [tip] of tris) assert.ok(Math.abs(Math.hypot(tip[0] - 50, tip[1] - 40) - 16) < 1e-9);
  for (const line of speedLines(100, 80, { n: 10, a: 90, w: 4, len: 60, seed: 5 })) {
    assert.ok(Math.abs(line.x1 - line.x2) < 1e-9 && line.y2 > line.y1);
  }
  const spikes = burstTriangles(100, 80, c, { n: 50, inner: 20, outer: 55, w: 3, seed: 9 });
  for (const [, tip] of spikes) {
    const r = Math.hypot(tip[0] - 50, tip[1] - 40);
    assert.ok(r >= 40 * 0.55 * 0.6 - 1e-9 && r <= 40 * 0.55 * 1.2 + 1e-9, `${r}`);
  }
});

test('pattern shapes cover the raster in each kind', () => {
  const cases = [
    ['stripes', false, 'line', 5], // i = -100, -40, 20, 80, 140 while i < 150
    ['checks', true, 'rect', 3], // row 0: x 0, 120; row 60: x 60
    ['dots', true, 'circle', 4 + 3 + 4], // rows 0, 60, 120 while y < 160
    ['scales', false, 'arc', null],
    ['waves', false, 'arc', null],
    ['diamonds', false, 'poly', 4 * 3],
    ['stars', false, 'line', null],
  ];
  for (const [type, fill, kind, count] of cases) {
    const { fill: f, shapes } = patternShapes(150, 100, type, 60);
    assert.equal(f, fill, type);
    assert.ok(shapes.length > 0 && shapes.every((s) => kind in s), type);
    if (count !== null) assert.equal(shapes.length, count, type);
  }
  const waves = patternShapes(150, 100, 'waves', 60).shapes.length;
  assert.equal(waves, 3 * patternShapes(150, 100, 'scales', 60).shapes.length);
});
