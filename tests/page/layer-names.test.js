// Layer panel rules without the page: cleaned names, blend display names,
// the row's second line and where a move of the active layer leads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanLayerName, blendLabel, moveTarget } from '../../public/js/features/layer-ops.js';
import { layerInfo, BLENDS } from '../../public/js/ui/layer-panel.js';

test('layer names: trimmed, cut to 60, blank refused', () => {
  assert.equal(cleanLayerName('  Ink  '), 'Ink');
  assert.equal(cleanLayerName('a'.repeat(70)), 'a'.repeat(60));
  assert.equal(cleanLayerName('    '), null);
  assert.equal(cleanLayerName(''), null);
});

test('blend names for every blending entry', () => {
  assert.equal(BLENDS.length, 16);
  for (const [value, label] of BLENDS) {
    const shown = blendLabel(value).replace('Color', 'Colour');
    assert.equal(shown, label, value);
  }
  assert.equal(blendLabel('color-dodge'), 'Color Dodge');
  assert.equal(blendLabel(undefined), 'Normal');
});

test('the second line of a row lists the switches that are on', () => {
  const base = { blend: 'source-over', opacity: 0.456, alphaLock: false, clip: false, lock: false };
  assert.equal(layerInfo(base), 'Normal · 46%');
  assert.equal(layerInfo({ ...base, blend: 'soft-light', opacity: 1, alphaLock: true, clip: true, lock: true }), 'Soft Light · 100% · α · clip · lock');
});

test('moving the active layer stops at the ends', () => {
  const cases = [[0, 3, 1, 1], [2, 3, 1, 2], [0, 3, -1, 0], [2, 3, -1, 1], [1, 4, 'top', 3], [2, 4, 'bottom', 0]];
  for (const [i, n, dir, want] of cases) assert.equal(moveTarget(i, n, dir), want, `${i}/${n} ${dir}`);
});
