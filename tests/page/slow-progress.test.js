import test from 'node:test';
import assert from 'node:assert/strict';
import { slowProgress } from '../../public/js/core/slow-progress.js';

test('progress says nothing for the first half second, then the share done at each step', () => {
  let t = 0;
  const said = [];
  const p = slowProgress('Saving…', (text) => said.push(text), { now: () => t });
  p.step(1, 4);
  t = 499;
  p.step(2, 4);
  assert.deepEqual(said, [], 'quick work shows nothing');
  t = 500;
  p.step(3, 4);
  p.step(7, 4); // more than the total reads as all of it
  assert.deepEqual(said, ['Saving… 75 %', 'Saving… 100 %']);
  assert.equal(p.end(), true);
  p.step(4, 4);
  assert.equal(said.length, 2, 'nothing after the end');
});

test('work that ends quickly reports that nothing was shown', () => {
  const said = [];
  const p = slowProgress('Opening…', (text) => said.push(text), { now: () => 0 });
  p.step(1, 1);
  assert.equal(p.end(), false);
  assert.deepEqual(said, []);
});
