// The adjustment and effect filters over small rasters: identities at their
// defaults, the tables worked out by hand, the channel-storing rule, the
// colour conversions, and what each filter must leave alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FILTER_DEFS, FILTER_GROUPS, defaultValues, startValues, filterLabel } from '../../public/js/features/filters/table.js';
import { curveLut, posterizeLut, levelsLut, motionOffsets, lensOffsets } from '../../public/js/features/filters/adjust.js';
import { rgb2hsl, hsl2rgb, makeLut, roundHalfUp } from '../../public/js/features/filters/pixels.js';

// A raster from a list of [r, g, b, a] pixels laid out w wide.
function raster(pixels, w = pixels.length) {
  return { data: new Uint8ClampedArray(pixels.flat()), width: w, height: pixels.length / w };
}

// Every channel value in every alpha, plus edge cases: 256 x 4 pixels.
const SWEEP = raster(Array.from({ length: 1024 }, (_, i) => {
  const v = i % 256;
  return [v, 255 - v, (v * 7) % 256, [255, 128, 1, 0][i >> 8]];
}), 256);

test('filters are the identity at their defaults where they promise to be', () => {
  for (const id of ['levels', 'brightness', 'hue', 'channels']) {
    const out = FILTER_DEFS[id].pixels(SWEEP, defaultValues(id));
    assert.deepEqual(out.data, SWEEP.data, id);
  }
  const gradOff = FILTER_DEFS.gradmap.pixels(SWEEP, { ...defaultValues('gradmap'), mix: 0 });
  assert.deepEqual(gradOff.data, SWEEP.data, 'gradmap at strength 0');
  const noShift = FILTER_DEFS.chroma.pixels(SWEEP, { px: 0, ang: 37 });
  assert.deepEqual(noShift.data, SWEEP.data, 'chroma at shift 0');
});

test('no filter changes its source raster', () => {
  const copy = new Uint8ClampedArray(SWEEP.data);
  const env = { color: '#ff0000', bgColor: '#00ff00', center: { x: 1, y: 1 } };
  for (const [id, def] of Object.entries(FILTER_DEFS)) {
    if (!def.pixels) continue;
    def.pixels(SWEEP, { ...defaultValues(id), px: 3, ang: 90 }, env);
    assert.deepEqual(SWEEP.data, copy, id);
  }
});

test('tone curve with flat sliders bends only the ends of the range', () => {
  const lut = curveLut({ sh: 0, mid: 0, hi: 0 });
  assert.equal(lut[32], 28);
  assert.equal(lut[224], 228);
  for (const i of [0, 1, 254, 255]) assert.equal(lut[i], i, `input ${i}`);
  for (let i = 56; i <= 200; i++) assert.equal(lut[i], i, `input ${i}`);
  for (let i = 2; i <= 55; i++) assert.ok(lut[i] < i, `input ${i} darker`);
  for (let i = 201; i <= 253; i++) assert.ok(lut[i] > i, `input ${i} lighter`);
  // a raised midtone lifts the middle and keeps the ends
  const up = curveLut({ sh: 0, mid: 40, hi: 0 });
  assert.equal(up[128], 168);
  assert.equal(up[0], 0);
  assert.equal(up[255], 255);
});

test('posterize buckets: six levels and two levels', () => {
  const six = posterizeLut({ n: 6 });
  assert.deepEqual([...new Set(six)], [0, 51, 102, 153, 204, 255]);
  const two = posterizeLut({ n: 2 });
  for (let i = 0; i < 256; i++) assert.equal(two[i], i < 128 ? 0 : 255, `input ${i}`);
  // 255 / 31 steps: round with halves up, not the storing rule
  assert.equal(posterizeLut({ n: 32 })[255], 255);
});

test('levels: gamma, output range and the hard step when white is at or below black', () => {
  const cases = [
    [{ ib: 0, iw: 255, g: 1, ob: 0, ow: 255 }, [[0, 0], [100, 100], [255, 255]]],
    [{ ib: 0, iw: 255, g: 1, ob: 50, ow: 100 }, [[0, 50], [255, 100], [128, 75]]],
    [{ ib: 0, iw: 255, g: 2, ob: 0, ow: 255 }, [[64, 128], [0, 0], [255, 255]]],
    [{ ib: 100, iw: 50, g: 1, ob: 0, ow: 255 }, [[99, 0], [100, 0], [101, 255], [255, 255]]],
  ];
  for (const [v, pairs] of cases) {
    const lut = levelsLut(v);
    for (const [i, want] of pairs) assert.equal(lut[i], want, `${JSON.stringify(v)} at ${i}`);
  }
});

test('stored channels round halves to even, while round() sends halves up', () => {
  const lut = makeLut((i) => [127.5, 128.5, -3, 300, NaN, 0.5, 1.5][i] ?? 0);
  assert.deepEqual([...lut.slice(0, 7)], [128, 128, 0, 255, 0, 0, 2]);
  assert.deepEqual([-2.5, 2.5, 0.5, -0.5].map(roundHalfUp), [-2, 3, 1, 0]);
  const avg = FILTER_DEFS.monoAvg.pixels(raster([[1, 2, 0, 255], [1, 0, 0, 255]]), {});
  assert.deepEqual([...avg.data], [1, 1, 1, 255, 0, 0, 0, 255]);
});

test('rgb2hsl and hsl2rgb: known colours and a round trip', () => {
  const known = [
    [[255, 0, 0], [0, 1, 0.5]], [[0, 255, 0], [1 / 3, 1, 0.5]], [[0, 0, 255], [2 / 3, 1, 0.5]],
    [[128, 128, 128], [0, 0, 128 / 255]], [[255, 0, 128], [(128 / 255 * -1 + 6) / 6, 1, 0.5]],
  ];
  for (const [rgb, hsl] of known) {
    rgb2hsl(...rgb).forEach((v, i) => assert.ok(Math.abs(v - hsl[i]) < 1e-9, `${rgb} ${i}: ${v}`));
  }
  for (let i = 0; i < 4096; i += 7) {
    const rgb = [(i * 37) % 256, (i * 91) % 256, (i * 13) % 256];
    hsl2rgb(...rgb2hsl(...rgb)).forEach((v, k) => assert.ok(Math.abs(v - rgb[k]) < 1e-6, `${rgb}`));
  }
});

test('hue / saturation / lightness changes colours but leaves fully transparent pixels', () => {
  const src = raster([[255, 0, 0, 255], [10, 200, 30, 0], [0, 0, 255, 128]]);
  const out = FILTER_DEFS.hue.pixels(src, { h: 120, s: 0, l: 0 });
  assert.deepEqual([...out.data.slice(0, 4)], [0, 255, 0, 255]);
  assert.deepEqual([...out.data.slice(4, 8)], [10, 200, 30, 0]);
  assert.deepEqual([...out.data.slice(8, 12)], [255, 0, 0, 128]);
  const grey = FILTER_DEFS.hue.pixels(src, { h: 0, s: -100, l: 100 });
  assert.deepEqual([...grey.data.slice(0, 4)], [255, 255, 255, 255]);
});

test('extract lines: paper disappears, dark lines turn opaque black, between is partial', () => {
  const src = raster([[255, 255, 255, 255], [220, 220, 220, 255], [0, 0, 0, 255], [110, 110, 110, 255], [110, 110, 110, 100]]);
  const out = FILTER_DEFS.lines.pixels(src, { t: 220, keep: false });
  const alphas = [0, 1, 2, 3, 4].map((i) => out.data[i * 4 + 3]);
  // 255 * 0.5 * 1.4 = 178.5 stores as 178 (the even neighbour)
  assert.deepEqual(alphas, [0, 0, 255, 178, 70]);
  for (let i = 0; i < 5; i++) assert.deepEqual([...out.data.slice(i * 4, i * 4 + 3)], [0, 0, 0]);
  const kept = FILTER_DEFS.lines.pixels(src, { t: 220, keep: true });
  assert.deepEqual([...kept.data.slice(12, 15)], [110, 110, 110]);
});

test('chromatic aberration at 90 degrees moves red down and blue up, edges repeat', () => {
  // one column, 4 rows: red, green, blue, white markers
  const src = raster([[200, 10, 20, 255], [30, 40, 50, 255], [60, 70, 80, 255], [90, 100, 110, 255]], 1);
  const out = FILTER_DEFS.chroma.pixels(src, { px: 1, ang: 90 });
  const px = (i) => [...out.data.slice(i * 4, i * 4 + 4)];
  assert.deepEqual(px(0), [200, 10, 50, 255]);
  assert.deepEqual(px(1), [200, 40, 80, 255]);
  assert.deepEqual(px(3), [60, 100, 110, 255]);
  // alpha is the largest of the three sources
  const holes = raster([[0, 0, 0, 0], [9, 9, 9, 255], [0, 0, 0, 0]], 1);
  const a = FILTER_DEFS.chroma.pixels(holes, { px: 1, ang: 90 });
  assert.deepEqual([0, 1, 2].map((i) => a.data[i * 4 + 3]), [255, 255, 255]);
});

test('channel mixer picks channels or constants; gradient map follows brightness', () => {
  const src = raster([[10, 20, 30, 40]]);
  const out = FILTER_DEFS.channels.pixels(src, { r: 'b', g: '255', b: '0' });
  assert.deepEqual([...out.data], [30, 255, 0, 40]);
  const ramp = raster([[0, 0, 0, 255], [255, 255, 255, 255]]);
  const two = FILTER_DEFS.gradmap.pixels(ramp, { a: '#102030', m: '#ffffff', b: '#f0e0d0', use3: false, mix: 100 });
  assert.deepEqual([...two.data], [16, 32, 48, 255, 240, 224, 208, 255]);
});

test('unsharp pushes an edge apart and keeps alpha; blur offsets', () => {
  const src = raster([[100, 100, 100, 255], [100, 100, 100, 255], [200, 200, 200, 255], [200, 200, 200, 255]]);
  const out = FILTER_DEFS.unsharp.pixels(src, { r: 1, a: 100 });
  assert.ok(out.data[4] < 100 && out.data[8] > 200, `${out.data}`);
  assert.deepEqual([3, 7, 11, 15].map((i) => out.data[i]), [255, 255, 255, 255]);
  const m = motionOffsets({ d: 20, a: 90 });
  assert.equal(m.length, 20);
  assert.ok(Math.abs(m[0][1] + 10) < 1e-9 && Math.abs(m[19][1] - 10) < 1e-9);
  assert.equal(motionOffsets({ d: 200, a: 0 }).length, 48);
  assert.equal(motionOffsets({ d: 1, a: 0 }).length, 2);
  const l = lensOffsets({ r: 8 });
  assert.equal(l.length, 25);
  assert.ok(Math.abs(Math.hypot(...l[1]) - 4) < 1e-9 && Math.abs(Math.hypot(...l[24]) - 8) < 1e-9);
});

test('the table: every menu id has a definition; only the last filter remembers its values', () => {
  const ids = FILTER_GROUPS.flat();
  assert.equal(new Set(ids).size, ids.length);
  assert.deepEqual(ids.slice().sort(), Object.keys(FILTER_DEFS).sort());
  assert.equal(filterLabel('gblur'), 'Gaussian Blur…');
  assert.equal(filterLabel('invert'), 'Invert colours');
  for (const id of ids) {
    for (const f of FILTER_DEFS[id].fields || []) {
      if (f.type === 'range') assert.ok(f.value >= f.min && f.value <= f.max, `${id}.${f.id}`);
    }
  }
  const last = { id: 'gblur', values: { r: 12 } };
  assert.deepEqual(startValues('gblur', last), { r: 12 });
  assert.deepEqual(startValues('mblur', last), { d: 20, a: 0 });
  assert.deepEqual(startValues('levels', { id: 'levels', values: { g: 2 } }), { ib: 0, iw: 255, g: 2, ob: 0, ow: 255 });
});
