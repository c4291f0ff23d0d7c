// Smudge arithmetic: footprint, strength, premultiplied mixing, alpha lock, selection weights.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  smudgeMask, smudgeStrength, smudgeSize, squareOrigin, premulCells, smudgeCells,
} from '../../public/js/paint/smudge-core.js';

// One RGBA pixel as a square of side 1 and its footprint weight 1.
function one(rgba) {
  return new Uint8ClampedArray(rgba);
}

test('smudgeMask: weight 1 at the middle cell of an odd size, zero at the corners, symmetric', () => {
  const m = smudgeMask(5);
  assert.equal(m[12], 1);
  assert.equal(m[0], 0);
  assert.ok(Math.abs(m[1] - m[3]) < 1e-7 && Math.abs(m[5] - m[9]) < 1e-7);
  // d for cell (3, 2) of size 5: 1 / 2.5 = 0.4 -> (1 - 0.16)^1.5
  assert.ok(Math.abs(m[13] - Math.pow(0.84, 1.5)) < 1e-6);
});

test('smudgeSize and squareOrigin', () => {
  assert.deepEqual([smudgeSize(0), smudgeSize(40), smudgeSize(40.5), smudgeSize(1000)], [2, 40, 41, 300]);
  assert.deepEqual(squareOrigin(10, 10, 4), [8, 8]);
  assert.deepEqual(squareOrigin(10.4, 3, 5), [8, 1]);
});

test('a weight-1 cell moves 70% toward the carry at opacity 70 and pressure 1, 24.5% at pressure 0', () => {
  const cases = [
    { pr: 1, k: 0.7 },
    { pr: 0, k: 0.245 },
    { pr: 0.5, k: 0.7 * (0.35 + 0.325) },
  ];
  for (const c of cases) {
    const strength = smudgeStrength(70, c.pr);
    assert.ok(Math.abs(strength - c.k) < 1e-12, `pressure ${c.pr}`);
    // Under: opaque black; carried: opaque white (premultiplied 255 at alpha 1).
    const px = one([0, 0, 0, 255]);
    const carry = premulCells(one([255, 255, 255, 255]));
    smudgeCells(px, carry, new Float32Array([1]), null, strength, false);
    const want = Math.round(255 * c.k);
    assert.ok(Math.abs(px[0] - want) <= 1, `pressure ${c.pr}: red ${px[0]} vs ${want}`);
    assert.equal(px[3], 255);
    // The carry picks up 12% of the paint under it.
    assert.ok(Math.abs(carry[0] - 255 * 0.88) < 1e-9);
  }
});

test('smearing opaque red into transparency leaves red with fading alpha, no dark fringe', () => {
  const px = one([0, 0, 0, 0, 0, 0, 0, 0]);
  const carry = premulCells(one([255, 0, 0, 255, 255, 0, 0, 255]));
  smudgeCells(px, carry, new Float32Array([1, 0.3]), null, 0.7, false);
  // 0.7 x 255 = 178.5 stores as 178 (halves go to even); 0.21 x 255 = 53.55 as 54.
  assert.deepEqual([...px.subarray(0, 4)], [255, 0, 0, 178]);
  assert.deepEqual([...px.subarray(4, 8)], [255, 0, 0, 54]);
  // Keep smearing: the colour stays pure red while the carry thins out.
  const trail = one([0, 0, 0, 0]);
  for (let i = 0; i < 30; i++) {
    trail[3] = 0;
    smudgeCells(trail, carry, new Float32Array([1]), null, 0.7, false);
    if (trail[3] > 0) assert.deepEqual([trail[0], trail[1], trail[2]], [255, 0, 0], `stamp ${i}`);
  }
  assert.ok(carry[3] < 0.05, 'the carry has faded');
});

test('alpha lock keeps every alpha and keeps transparent pixels transparent', () => {
  const px = one([0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 100]);
  const carry = premulCells(one([255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255]));
  smudgeCells(px, carry, new Float32Array([1, 1, 1]), null, 0.5, true);
  assert.equal(px[3], 255);
  assert.equal(px[7], 0);
  assert.equal(px[11], 100);
  assert.ok(px[0] > 100 && px[2] < 200, 'the opaque pixel changed colour');
  assert.ok(px[8] > 100, 'the translucent pixel changed colour');
});

test('selection weights: outside cells stay, soft edges move in proportion', () => {
  const px = one([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]);
  const carry = premulCells(one([255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255]));
  smudgeCells(px, carry, new Float32Array([1, 1, 1]), new Uint8Array([0, 255, 128]), 1, false);
  assert.equal(px[0], 0, 'outside the selection');
  assert.equal(px[4], 255, 'fully selected');
  assert.equal(px[8], Math.round(255 * 128 / 255), 'half selected');
  assert.deepEqual([carry[0], carry[3]], [255, 1], 'an unselected cell is not picked up');
});

test('smudgeCells: zero-weight cells are untouched and tiny alpha clears only the alpha', () => {
  const px = one([10, 20, 30, 40, 10, 20, 30, 1]);
  const carry = premulCells(one([0, 0, 0, 0, 0, 0, 0, 0]));
  smudgeCells(px, carry, new Float32Array([0, 1]), null, 0.9, false);
  assert.deepEqual([...px], [10, 20, 30, 40, 10, 20, 30, 0]);
});
