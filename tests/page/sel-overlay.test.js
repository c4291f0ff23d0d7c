// Overlay arithmetic: grid line positions and the brush cursor radius.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gridLines, cursorRadius } from '../../public/js/paint/overlay.js';

test('grid lines fall on multiples of the grid size, never on the canvas edges', () => {
  const cases = [
    { size: 200, g: 64, want: [64, 128, 192] },
    { size: 192, g: 64, want: [64, 128] },
    { size: 64, g: 64, want: [] },
    { size: 10, g: 4, want: [4, 8] },
    { size: 100, g: 0, want: [] },
  ];
  for (const c of cases) assert.deepEqual(gridLines(c.size, c.g), c.want, `${c.size}/${c.g}`);
});

test('the brush cursor is half the tool size in screen pixels, at least 1.5', () => {
  const cases = [
    { size: 10, scale: 0.02, r: 1.5 },
    { size: 10, scale: 1, r: 5 },
    { size: 40, scale: 2.5, r: 50 },
    { size: 1, scale: 1, r: 1.5 },
  ];
  for (const c of cases) assert.equal(cursorRadius(c.size, c.scale), c.r, `${c.size} at ${c.scale}`);
});
