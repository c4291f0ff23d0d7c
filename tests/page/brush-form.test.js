// The brush settings form without the page: the edited copy of a preset
// (variants and follow by tip, names, ranges, untouched members), the fields a
// preset starts with, and the pen pressure curve's drawing and bounds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { brushFields, brushFromForm, samplePoints, sampleSize } from '../../public/js/ui/brush-form.js';
import { clampGamma, curvePoints } from '../../public/js/paint/pressure.js';

const PEN = Object.freeze({ id: 'pen', group: 'Pens', name: 'Pen', tip: 'round', hardness: 0.95, spacing: 0.08, flow: 1, pSize: true, pOp: false, size: 8, opacity: 70, stab: 3, aa: 'on' });
const values = (over = {}) => ({ name: 'Pen', group: 'Pens', tip: 'round', hardness: 95, spacing: 8, flow: 100, scatter: 0, pSize: true, pOp: false, taper: false, rotate: false, ...over });

test('the tip decides the variants and bristles follow the stroke', () => {
  const cases = [
    { why: 'bristles switch follow on', b: PEN, tip: 'bristle', variants: 1, follow: true },
    { why: 'grainy sets 4 on a brush without variants', b: PEN, tip: 'grain', variants: 4, follow: undefined },
    { why: 'grainy keeps a brush\'s own count', b: { ...PEN, variants: 6 }, tip: 'grain', variants: 6, follow: undefined },
    { why: 'round sets one', b: { ...PEN, variants: 6 }, tip: 'round', variants: 1, follow: undefined },
    { why: 'leaving bristles keeps follow as it was', b: { ...PEN, tip: 'bristle', follow: true }, tip: 'sponge', variants: 4, follow: true },
    { why: 'an unknown tip keeps the brush\'s own', b: PEN, tip: 'chalk', variants: 1, follow: undefined },
  ];
  for (const c of cases) {
    const got = brushFromForm(c.b, values({ tip: c.tip }));
    const tip = c.tip === 'chalk' ? 'round' : c.tip;
    assert.deepEqual([got.tip, got.variants, got.follow], [tip, c.variants, c.follow], c.why);
  }
});

test('names, groups and percentages of the edited copy; the rest of the preset stays', () => {
  const got = brushFromForm(PEN, values({ name: `  ${'x'.repeat(50)} `, group: 'Mine', hardness: 40, spacing: 400, flow: 0, scatter: 25, pOp: true, taper: true, rotate: true }));
  assert.deepEqual(got, {
    ...PEN, name: 'x'.repeat(40), group: 'Mine', hardness: 0.4, spacing: 1.5, flow: 0.01, scatter: 0.25,
    pSize: true, pOp: true, taper: true, rotate: true, variants: 1,
  });
  assert.equal(brushFromForm(PEN, values({ name: '   ' })).name, 'Pen', 'a blank name keeps the old one');
  assert.equal(brushFromForm(PEN, values({ hardness: NaN })).hardness, 0.95, 'a value that is no number keeps the old one');
  assert.equal(PEN.name, 'Pen', 'the preset itself is not changed');
});

test('the fields start from the preset; a group of its own is offered too', () => {
  const f = Object.fromEntries(brushFields({ ...PEN, group: 'Comics', scatter: undefined }).map((x) => [x.id, x]));
  assert.deepEqual([f.hardness.value, f.spacing.value, f.flow.value, f.scatter.value, f.taper.value], [95, 8, 100, 0, false]);
  assert.deepEqual(f.group.options, ['Pens', 'Pencils', 'Watercolour', 'Markers', 'Paint', 'Airbrush', 'Texture', 'Custom', 'Comics']);
  assert.equal(f.tip.options.length, 13);
  const pts = samplePoints();
  assert.equal(pts.length, 81);
  assert.deepEqual([pts[0].x, pts[40].x, pts[80].x, pts[20].y, pts[40].pr], [30, 280, 530, 90, 1]);
  assert.deepEqual([sampleSize({ size: 1 }), sampleSize({ size: 8 }), sampleSize({ size: 300 })], [4, 16, 40]);
});

test('the pressure curve drawing and the exponent bounds', () => {
  const pts = curvePoints(2);
  assert.equal(pts.length, 51);
  assert.deepEqual([pts[0], pts[25], pts[50]], [[10, 140], [150, 107.5], [290, 10]]);
  assert.deepEqual([clampGamma(0.1), clampGamma('1.5'), clampGamma(9), clampGamma('x')], [0.3, 1.5, 2.5, 0.85]);
});
