// The panels' pure rules: the logarithmic size slider and typed sizes, the
// preset dots, brush list grouping and search, the stored sets, the preview
// stroke, the tool options and the pointer shapes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cursorFor } from '../../public/js/paint/viewport-cursor.js';
import { sliderToSize, sizeToSlider, parseSize, presetDot, roundSize, SIZE_PRESETS } from '../../public/js/ui/size-scale.js';
import { groupBrushes, readCollapsed, writeCollapsed, previewPoints, newBrushId } from '../../public/js/ui/brush-list.js';
import { readHidden, PANELS } from '../../public/js/ui/panels.js';
import { optionSpec } from '../../public/js/ui/toolbar.js';

// A Map-backed storage double; `broken` makes every call throw.
function store(init = {}, broken = false) {
  const m = new Map(Object.entries(init));
  return {
    getItem: (k) => { if (broken) throw new Error('denied'); return m.has(k) ? m.get(k) : null; },
    setItem: (k, v) => { if (broken) throw new Error('denied'); m.set(k, String(v)); },
    m,
  };
}

test('size slider: ends, middle, rounding and the way back', () => {
  const cases = [[0, 0.5], [1000, 1000], [500, 22], [100, 1.1], [250, 3.3], [700, 102]];
  for (const [v, s] of cases) assert.equal(sliderToSize(v), s, `slider ${v}`);
  assert.equal(sizeToSlider(0.5), 0);
  assert.equal(sizeToSlider(1000), 1000);
  // every preset survives slider -> size within the shown rounding
  for (const s of SIZE_PRESETS) {
    const back = sliderToSize(sizeToSlider(s));
    assert.ok(Math.abs(back - s) / s < 0.01, `preset ${s} came back as ${back}`);
  }
  assert.equal(roundSize(9.96), 10);
  assert.equal(roundSize(10.4), 10);
});

test('typed sizes: 0 and junk give 1, the rest is clamped', () => {
  const cases = [['0', 1], ['5000', 1000], ['', 1], ['abc', 1], [' 12 ', 12], ['0.2', 0.5], ['-4', 0.5], [7.5, 7.5], [NaN, 1]];
  for (const [typed, s] of cases) assert.equal(parseSize(typed), s, JSON.stringify(typed));
});

test('preset dots grow with the size and stay within 1.5..24 px', () => {
  assert.equal(presetDot(0.5), 1.5);
  assert.equal(presetDot(1000), 24);
  let last = 0;
  for (const s of SIZE_PRESETS) {
    const d = presetDot(s);
    assert.ok(d >= last, `${s}`);
    last = d;
  }
});

const BRUSHES = [
  { id: 'a', name: 'Ink Pen', group: 'Pens' },
  { id: 'b', name: 'Soft Pencil', group: 'Pencils' },
  { id: 'c', name: 'Ball pen', group: 'Pens' },
  { id: 'd', name: 'Wash', group: 'Watercolour' },
  { id: 'e', name: 'My pen', group: 'Custom' },
];

test('brush groups keep first-appearance order; a search opens collapsed groups', () => {
  const collapsed = new Set(['Pens', 'Custom']);
  const all = groupBrushes(BRUSHES, '', collapsed);
  assert.deepEqual(all.map((g) => [g.name, g.items.length, g.open]), [['Pens', 2, false], ['Pencils', 1, true], ['Watercolour', 1, true], ['Custom', 1, false]]);
  const found = groupBrushes(BRUSHES, '  PEN ', collapsed);
  assert.deepEqual(found.map((g) => [g.name, g.items.map((b) => b.id), g.open]), [['Pens', ['a', 'c'], true], ['Pencils', ['b'], true], ['Custom', ['e'], true]]);
  assert.deepEqual(groupBrushes(BRUSHES, 'zzz', collapsed), []);
});

test('stored collapsed groups and hidden panels read back, junk reads as empty', () => {
  const s = store();
  assert.ok(writeCollapsed(s, new Set(['Pens', 'Ink'])));
  assert.deepEqual([...readCollapsed(s)], ['Pens', 'Ink']);
  for (const bad of ['{', '"x"', '{"a":1}', null]) {
    assert.equal(readCollapsed(store({ 'ombrel.collapsed': bad })).size, 0, String(bad));
  }
  assert.equal(readCollapsed(store({}, true)).size, 0);
  assert.equal(writeCollapsed(store({}, true), new Set(['a'])), false);
  const hidden = readHidden(store({ 'ombrel.hiddenPanels': JSON.stringify(['layer', 'bogus', 'navigator', 3]) }));
  assert.deepEqual([...hidden], ['layer', 'navigator']);
  assert.equal(readHidden(store({ 'ombrel.hiddenPanels': 'nope' })).size, 0);
  assert.equal(PANELS.length, 7);
});

test('the preview stroke is an S across the canvas that swells in the middle', () => {
  const pts = previewPoints(560, 140, 20);
  assert.equal(pts.length, 81);
  assert.deepEqual([pts[0].x, pts[80].x], [30, 530]);
  assert.ok(Math.abs(pts[0].y - 70) < 1e-9 && Math.abs(pts[40].y - 70) < 1e-9);
  assert.ok(Math.abs(pts[20].y - (70 + 54)) < 1e-9, 'first crest reaches half height less half the size less 6');
  assert.ok(Math.abs(pts[40].pr - 1) < 1e-9 && Math.abs(pts[0].pr - 0.1) < 1e-9);
  assert.equal(newBrushId(36 ** 3), 'b1000');
});

test('tool options per tool', () => {
  const kinds = (tool, sel = false) => optionSpec(tool, sel).map((c) => c.key || c.run || c.text);
  assert.deepEqual(kinds('fill'), ['fillTol', 'fillAll', 'fillExpand']);
  assert.deepEqual(kinds('wand'), ['wandTol', 'wandAll']);
  assert.deepEqual(kinds('gradient'), ['gradType', 'gradBg']);
  assert.deepEqual(kinds('select'), ['selMode', 'deselect', 'invert']);
  assert.deepEqual(kinds('shape'), ['shapeType', 'shapeFill']);
  assert.deepEqual(kinds('move'), ['Moving the whole layer']);
  assert.deepEqual(kinds('move', true), ['Moving the selection']);
  assert.deepEqual(kinds('brush'), []);
  const under = optionSpec('fill').find((c) => c.key === 'fillExpand');
  assert.deepEqual([under.on, under.off], [1, 0]);
  assert.deepEqual(optionSpec('gradient')[0].items.map((i) => i[0]), ['linear', 'radial']);
});

test('the viewport pointer follows the tool, and a held Space always grabs', () => {
  const cases = [
    ['hand', false, 'grab'], ['move', false, 'move'], ['text', false, 'text'], ['fill', false, 'crosshair'],
    ['brush', false, 'none'], ['selerase', false, 'none'], ['brush', true, 'grab'], ['move', true, 'grab'],
  ];
  for (const [tool, space, want] of cases) assert.equal(cursorFor(tool, space), want, `${tool}${space ? ' + Space' : ''}`);
});
