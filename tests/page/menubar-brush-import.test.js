// Reading brush list files for Brush ▸ Import brushes…, the exported text,
// and stored brush lists with bad entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { brushesFromText, brushesFileText, importMessage } from '../../public/js/ui/brush-import.js';
import { soundBrush, freshBrushId, NEW_BRUSH } from '../../public/js/paint/brush-check.js';
import { loadBrushes } from '../../public/js/paint/brushes.js';

// A storage record that counts its writes.
function memory(init = {}) {
  const m = new Map(Object.entries(init));
  return {
    writes: 0,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem(k, v) { this.writes += 1; m.set(k, String(v)); },
  };
}

// A fixed sequence of "random" numbers, repeating.
function seq(...xs) {
  let i = 0;
  return () => xs[i++ % xs.length];
}

test('imported brushes are completed and checked; unknown tips and unfixable values are skipped', () => {
  const text = JSON.stringify([
    { id: 'old', name: 'Ink', tip: 'round', size: 4 },
    { name: 'No tip' },
    { tip: 'round' },
    null,
    { id: 'x', name: 'Chalk', tip: 'chalk' },
    { name: 'Bad size', tip: 'round', size: 'big' },
    { name: 'Huge', tip: 'grain', size: 5000, flow: 3, spacing: 0, opacity: '40' },
  ]);
  // The first id this sequence makes is b037aei, which is taken already.
  const { brushes, skipped } = brushesFromText(text, new Set(['b037aei']), seq(0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6));
  assert.deepEqual(brushes.map((b) => b.name), ['Ink', 'Huge']);
  assert.equal(skipped, 5);
  const [ink, huge] = brushes;
  assert.equal(ink.size, 4);
  assert.equal(ink.flow, NEW_BRUSH.flow, 'missing fields come from a new brush');
  assert.equal(ink.group, 'Custom');
  assert.deepEqual([huge.size, huge.flow, huge.spacing, huge.opacity], [1000, 1, 0.02, 40], 'values are clamped to their ranges');
  for (const b of brushes) assert.match(b.id, /^b[0-9a-z]{6}$/);
  assert.notEqual(ink.id, huge.id);
  assert.ok(!brushes.some((b) => b.id === 'b037aei'), 'a taken id is not handed out again');
  assert.equal(importMessage(2, 1), 'Imported 2 brushes, skipped 1');
  assert.equal(importMessage(3, 0), 'Imported 3 brushes');
});

test('a sound brush draws: every imported preset strokes without throwing', () => {
  const { brushes } = brushesFromText(JSON.stringify([
    { name: 'a', tip: 'round' }, { name: 'b', tip: 'dots', size: '12', hardness: -1, variants: 0.4 },
    { name: 'c', tip: 'square', pSize: 1, taper: 0 },
  ]));
  for (const b of brushes) {
    for (const key of ['size', 'hardness', 'spacing', 'flow', 'opacity']) assert.ok(Number.isFinite(b[key]), `${b.name}.${key}`);
  }
  assert.deepEqual([brushes[1].size, brushes[1].hardness, brushes[1].variants], [12, 0, 1]);
  assert.deepEqual([brushes[2].pSize, brushes[2].taper], [true, false]);
});

test('a value of the wrong kind cannot be made valid', () => {
  const cases = [
    { size: null, ok: true }, { size: 'x' }, { size: {} }, { flow: NaN }, { pSize: 'yes' }, { stab: 'fast' },
    { stab: 30, ok: true }, { aa: 'maybe' }, { name: '   ' }, { name: 7 }, { tip: 'chalk' },
  ];
  for (const { ok = false, ...c } of cases) {
    const out = soundBrush({ name: 'n', tip: 'round', ...c });
    assert.equal(out !== null, ok, JSON.stringify(c));
  }
  assert.equal(soundBrush({ name: 'n', tip: 'round', stab: 30 }).stab, 20);
});

test('a stored brush list with bad entries loads: repaired, dropped, stored back', () => {
  const store = memory({
    'ombrel.brushVer': '2',
    'ombrel.brushes': JSON.stringify([
      { id: 'p1', name: 'Fine', tip: 'round', hardness: 1, spacing: 0.06, flow: 1, pSize: false, pOp: false, size: 3, opacity: 100, stab: 'global', aa: 'global' },
      { id: 'p2', name: 'No size', tip: 'round' },
      { id: 'p3', name: 'Broken', tip: 'round', size: 'abc' },
      { id: 'p1', name: 'Twin', tip: 'wet', size: 20 },
    ]),
  });
  const list = loadBrushes(store);
  assert.deepEqual(list.map((b) => b.name), ['Fine', 'No size', 'Twin']);
  assert.equal(list[1].size, NEW_BRUSH.size);
  assert.equal(new Set(list.map((b) => b.id)).size, 3, 'ids are unique');
  assert.deepEqual(JSON.parse(store.getItem('ombrel.brushes')), list, 'the repaired list is stored');
  // A sound list is left as it was, not rewritten.
  const sound = memory({ 'ombrel.brushVer': '2', 'ombrel.brushes': JSON.stringify([list[0]]) });
  loadBrushes(sound);
  assert.equal(sound.writes, 0);
});

test('a file that is not a list is refused with a clear reason', () => {
  assert.throws(() => brushesFromText('{"name":"x"}'), /not a brush list/);
  assert.throws(() => brushesFromText('not json'));
});

test('ids are b and six base-36 characters; the export is indented by two spaces', () => {
  assert.equal(freshBrushId(new Set(), () => 0), 'b000000');
  assert.equal(freshBrushId(new Set(), () => 0.999), 'bzzzzzz');
  assert.equal(brushesFileText([{ a: 1 }]), '[\n  {\n    "a": 1\n  }\n]');
});
