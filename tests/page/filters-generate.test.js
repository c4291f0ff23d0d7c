// The generator filters' numbers: the seeded generator's sequence, value
// noise, and that a seed on a canvas size always gives the same marks while
// the grain of Add Noise differs every run and never reaches empty pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  setSeed, rand, valueNoise, cloudPixels, sandPixels, addNoise, focusTriangles, speedLines, burstTriangles, patternShapes,
  sandCover, coverWith, shapeBox,
} from '../../public/js/features/filters/generate.js';
import { FILTER_DEFS } from '../../public/js/features/filters/table.js';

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

// A preview works out the generators for the part of the layer it shows.
test('a part of the clouds is the same part of the whole, and a coarser look samples the same noise', () => {
  const whole = valueNoise(40, 30, 8, 3, 7);
  const cases = [
    // [what, sampling, the whole raster's index of part sample (i, j)]
    ['a part', { x0: 5, y0: 7, dx: 1, dy: 1, cols: 20, rows: 10 }, (i, j) => (7 + j) * 40 + 5 + i],
    ['every other pixel', { x0: 0, y0: 1, dx: 2, dy: 3, cols: 20, rows: 9 }, (i, j) => (1 + 3 * j) * 40 + 2 * i],
  ];
  for (const [what, at, index] of cases) {
    const part = valueNoise(40, 30, 8, 3, 7, at);
    assert.equal(part.length, at.cols * at.rows, what);
    for (let j = 0; j < at.rows; j++) {
      for (let i = 0; i < at.cols; i++) assert.equal(part[j * at.cols + i], whole[index(i, j)], `${what} at ${i}, ${j}`);
    }
  }
  const clouds = cloudPixels(100, 50, { sc: 40, oct: 3, seed: 7 }, '#000000', '#ff0000');
  const part = cloudPixels(100, 50, { sc: 40, oct: 3, seed: 7 }, '#000000', '#ff0000', { x0: 3, y0: 2, dx: 1, dy: 1, cols: 4, rows: 5 });
  assert.deepEqual([part.width, part.height], [4, 5]);
  assert.deepEqual([...part.data.slice(0, 4)], [...clouds.data.slice((2 * 34 + 3) * 4, (2 * 34 + 3) * 4 + 4)]);
});

test('sand over a part: its grains exactly at full size, their share of each pixel when smaller', () => {
  const v = { den: 30, sz: 2, seed: 3 };
  const full = sandPixels(blank(50, 40), v, '#123456');
  const grain = (x, y) => full.data[(y * 50 + x) * 4 + 3] === 255;
  const at = { x: 10, y: 5, kx: 1, ky: 1, sw: 30, sh: 20 };
  const cover = sandCover(50, 40, v, at);
  for (let j = 0; j < at.sh; j++) {
    for (let i = 0; i < at.sw; i++) assert.equal(cover[j * at.sw + i], grain(at.x + i, at.y + j) ? 1 : 0, `${i}, ${j}`);
  }
  // at a quarter of the size each part pixel holds the share of its 4 x 4 layer pixels
  const small = sandCover(50, 40, v, { x: 0, y: 0, kx: 0.25, ky: 0.25, sw: 13, sh: 10 });
  let covered = 0;
  for (let y = 0; y < 40; y++) for (let x = 0; x < 50; x++) covered += grain(x, y) ? 1 : 0;
  const share = small.reduce((a, b) => a + b, 0) * 16;
  assert.ok(share >= covered && share < covered * 1.3, `${share} against ${covered}`);
});

test('a cover lays the colour over the pixels as drawing it with that opacity would', () => {
  const cases = [
    // [what, pixel, cover, expected]
    ['no cover', [10, 20, 30, 255], 0, [10, 20, 30, 255]],
    ['full cover', [10, 20, 30, 77], 1, [200, 100, 0, 255]],
    ['half over empty', [0, 0, 0, 0], 0.5, [200, 100, 0, 128]],
    ['half over white', [255, 255, 255, 255], 0.5, [228, 178, 128, 255]],
  ];
  for (const [what, px, t, want] of cases) {
    const d = new Uint8ClampedArray(px);
    coverWith(d, new Float32Array([t]), [200, 100, 0]);
    assert.deepEqual([...d], want, what);
  }
});

test('the box a pattern shape may paint holds its outline and half the line width', () => {
  const cases = [
    // [shape, line width, a point it paints]
    [{ line: [0, 0, 10, 20] }, 4, [11.5, 20]],
    [{ arc: [50, 50, 10] }, 6, [50, 38]],
    [{ arc: [50, 50, 10] }, 6, [62, 51]],
    [{ poly: [[5, 0], [10, 5], [5, 10], [0, 5]] }, 2, [-0.9, 5]],
    [{ rect: [3, 4, 5, 6] }, 1, [7.9, 9.9]],
    [{ circle: [20, 20, 4] }, 1, [16, 20]],
  ];
  for (const [s, lw, [x, y]] of cases) {
    const b = shapeBox(s, lw);
    assert.ok(x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1, `${JSON.stringify(s)} ${lw}: ${x}, ${y} in ${JSON.stringify(b)}`);
  }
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

// A big layer is worked in slices behind a progress bar: the grain must come
// a band at a time, saying how much is done, and still skip empty pixels.
test('add noise on a big layer comes in bands that report their share', () => {
  const w = 1000;
  const h = 700;
  const data = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < data.length; i += 4) if ((i >> 2) % w >= 10) data.set([128, 128, 128, 255], i);
  const steps = FILTER_DEFS.noise.pixelSteps({ data, width: w, height: h }, { a: 15, mono: true });
  const shares = [];
  let r;
  while (!(r = steps.next()).done) shares.push(r.value);
  assert.ok(shares.length > 1, `${shares}`);
  assert.ok(shares.every((v, i) => v > (shares[i - 1] || 0)) && shares.at(-1) === 1, `${shares}`);
  const out = r.value.data;
  let changed = 0;
  for (let i = 0; i < out.length; i += 4) {
    const px = [...out.subarray(i, i + 4)];
    if ((i >> 2) % w < 10) assert.deepEqual(px, [0, 0, 0, 0]);
    else {
      assert.ok(px[0] === px[1] && px[1] === px[2] && Math.abs(px[0] - 128) <= 20 && px[3] === 255, `${px}`);
      changed += px[0] !== 128;
    }
  }
  assert.ok(changed > out.length / 8, `${changed} pixels changed`);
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
