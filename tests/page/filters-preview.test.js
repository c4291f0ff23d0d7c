// What a filter preview works on (the visible part of the layer, grown by
// the filter's reach, at the screen's resolution), and the promises the
// filter table makes so that previews and sliced work stay true: a pointwise
// filter gives the same pixels a band at a time, and scaled values keep
// their meaning.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { visibleRect, previewScale, previewPlan } from '../../public/js/features/filters/preview-plan.js';
import { FILTER_DEFS, defaultValues } from '../../public/js/features/filters/table.js';
import { noise } from './noise-bytes.js';

const corners = (x0, y0, x1, y1) => [{ x: x0, y: y0 }, { x: x1, y: y0 }, { x: x0, y: y1 }, { x: x1, y: y1 }];

test('the visible rectangle of the layer under the viewport', () => {
  const cases = [
    // [what, viewport corners in layer pixels, expected]
    ['the whole layer inside the viewport', corners(-50, -40, 150, 140), { x: 0, y: 0, w: 100, h: 80 }],
    ['zoomed in: a part, one pixel more around it', corners(10.5, 20.2, 30.7, 40), { x: 9, y: 19, w: 23, h: 22 }],
    ['off the right edge', corners(90, 10, 300, 20), { x: 89, y: 9, w: 11, h: 12 }],
    ['turned by 45 degrees: the corners\' bounding box',
      [{ x: 50, y: 10 }, { x: 70, y: 30 }, { x: 30, y: 30 }, { x: 50, y: 50 }], { x: 29, y: 9, w: 42, h: 42 }],
    ['nothing of the layer shows', corners(200, 200, 300, 300), null],
  ];
  for (const [what, c, want] of cases) assert.deepEqual(visibleRect(100, 80, c), want, what);
});

test('the preview scale follows the device pixels per layer pixel, at most 1', () => {
  const cases = [[0.25, 1, 0.25], [0.25, 2, 0.5], [1, 1, 1], [3, 1, 1], [0.001, 1, 1 / 16], [0, 1, 1], [NaN, 1, 1]];
  for (const [scale, dpr, want] of cases) assert.equal(previewScale(scale, dpr), want, `${scale} x ${dpr}`);
});

test('a preview plan grows the visible part by the reach, cut to the layer', () => {
  const part = { x: 40, y: 30, w: 20, h: 10 };
  const cases = [
    // [what, visible, scale, reach, outer, whole]
    ['a part at full size', part, 1, 5, { x: 35, y: 25, w: 30, h: 20 }, false],
    ['a reach past the edges', part, 1, 50, { x: 0, y: 0, w: 100, h: 80 }, true],
    ['the whole layer scaled down is not the filter itself', null, 0.5, 3, { x: 0, y: 0, w: 100, h: 80 }, false],
    ['a fractional reach rounds up', part, 1, 0.2, { x: 39, y: 29, w: 22, h: 12 }, false],
  ];
  for (const [what, visible, scale, reach, outer, whole] of cases) {
    const plan = previewPlan(100, 80, visible, scale, reach);
    assert.deepEqual(plan.outer, outer, what);
    assert.equal(plan.whole, whole, what);
    assert.deepEqual(plan.inner, visible || { x: 0, y: 0, w: 100, h: 80 }, what);
  }
});

test('pointwise filters give the same pixels a band of rows at a time', () => {
  const w = 16;
  const h = 12;
  const src = { data: new Uint8ClampedArray(noise(w * h * 4, 99)), width: w, height: h };
  const env = { color: '#ff0000', bgColor: '#00ff00', center: { x: 1, y: 1 } };
  const pointwise = Object.entries(FILTER_DEFS).filter(([, d]) => d.local && d.local.pointwise);
  assert.ok(pointwise.length >= 10);
  for (const [id, def] of pointwise) {
    const v = { ...defaultValues(id), b: 30, c: -20, h: 40, s: 20, sh: 10, n: 4, mix: 70, r: 'b', t: 180 };
    const whole = def.pixels(src, v, env).data;
    const banded = new Uint8ClampedArray(whole.length);
    for (const [y0, y1] of [[0, 5], [5, 6], [6, 12]]) {
      const band = { data: src.data.subarray(y0 * w * 4, y1 * w * 4), width: w, height: y1 - y0 };
      banded.set(def.pixels(band, v, env).data, y0 * w * 4);
    }
    assert.deepEqual(banded, whole, id);
  }
});

test('scaled values shrink only the lengths, and the reach grows with them', () => {
  for (const [id, def] of Object.entries(FILTER_DEFS)) {
    if (!def.local || def.local.pointwise || def.local.placed) continue;
    const v = defaultValues(id);
    const half = def.local.scaled(v, 0.5);
    const lengths = Object.keys(v).filter((k) => half[k] !== v[k]);
    assert.equal(lengths.length, 1, `${id}: one length field`);
    assert.equal(half[lengths[0]], v[lengths[0]] / 2, id);
    const more = { ...v, [lengths[0]]: v[lengths[0]] * 2 };
    assert.ok(def.local.reach(more) > def.local.reach(v), `${id}: reach grows`);
    // a motion blur's copies reach half its distance either way
    assert.ok(def.local.reach(v) >= v[lengths[0]] / 2, `${id}: reach covers the length`);
  }
});
