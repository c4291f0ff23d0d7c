// Reading brush list files for Brush ▸ Import brushes… and the exported text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { brushesFromText, brushesFileText, randomBrushId } from '../../public/js/ui/brush-import.js';

// A fixed sequence of "random" numbers, repeating.
function seq(...xs) {
  let i = 0;
  return () => xs[i++ % xs.length];
}

test('only elements with a name and a tip are taken, each with a fresh id', () => {
  const text = JSON.stringify([
    { id: 'old', name: 'Ink', tip: 'round', size: 4 },
    { name: 'No tip' },
    { tip: 'round' },
    null,
    { id: 'x', name: 'Chalk', tip: 'chalk' },
  ]);
  // The first id this sequence makes is b037aei, which is taken already.
  const out = brushesFromText(text, new Set(['b037aei']), seq(0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6));
  assert.deepEqual(out.map((b) => b.name), ['Ink', 'Chalk']);
  assert.equal(out[0].size, 4);
  for (const b of out) assert.match(b.id, /^b[0-9a-z]{6}$/);
  assert.notEqual(out[0].id, out[1].id);
  assert.ok(!out.some((b) => b.id === 'b037aei'), 'a taken id is not handed out again');
});

test('a file that is not a list is refused with a clear reason', () => {
  assert.throws(() => brushesFromText('{"name":"x"}'), /not a brush list/);
  assert.throws(() => brushesFromText('not json'));
});

test('ids are b and six base-36 characters; the export is indented by two spaces', () => {
  assert.equal(randomBrushId(() => 0), 'b000000');
  assert.equal(randomBrushId(() => 0.999), 'bzzzzzz');
  assert.equal(brushesFileText([{ a: 1 }]), '[\n  {\n    "a": 1\n  }\n]');
});
