import { test } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../../public/js/state.js';
import { on } from '../../public/js/core/signals.js';
import {
  withRecent, setMain, setSecond, setTransparent, swapColours, resetColours, addRecent,
} from '../../public/js/core/colour-state.js';

// Records the parts named by the "colour" signals emitted while fn runs.
function partsDuring(fn) {
  const parts = [];
  const stop = on('colour', (c) => parts.push(c.part));
  try {
    fn();
  } finally {
    stop();
  }
  return parts;
}

function reset() {
  state.color = '#000000';
  state.bgColor = '#ffffff';
  state.transparentMode = false;
  state.recent.length = 0;
}

test('recent colours: first stays put, repeats move up, ten at most', () => {
  let list = [];
  list = withRecent(list, '#111111');
  const same = withRecent(list, '#111111');
  assert.equal(same, list, 'the same list when already first');
  list = withRecent(list, '#222222');
  list = withRecent(list, '#111111');
  assert.deepEqual(list, ['#111111', '#222222']);
  for (let i = 0; i < 10; i++) list = withRecent(list, `#0000${String(i).padStart(2, '0')}`);
  assert.equal(list.length, 10);
  assert.equal(list[0], '#000009');
  assert.ok(!list.includes('#222222') && !list.includes('#111111'), 'the oldest were pushed out');
});

test('every caller gets the same colour rules: lower case, choosing a colour ends the transparent mode', () => {
  reset();
  setTransparent(true);
  const parts = partsDuring(() => setMain('#A1B2C3'));
  assert.equal(state.color, '#a1b2c3');
  assert.equal(state.transparentMode, false);
  assert.deepEqual(parts, ['transparent', 'main']);
  setSecond('#FFEEDD');
  assert.equal(state.bgColor, '#ffeedd');
});

test('swap and reset change both colours and say so', () => {
  reset();
  setMain('#112233');
  setSecond('#445566');
  const parts = partsDuring(swapColours);
  assert.deepEqual([state.color, state.bgColor], ['#445566', '#112233']);
  assert.ok(parts.includes('main') && parts.includes('second'));
  resetColours();
  assert.deepEqual([state.color, state.bgColor], ['#000000', '#ffffff']);
});

test('recent colours are kept lower case, once, and a repeat emits nothing', () => {
  reset();
  addRecent('#ABCDEF');
  addRecent('#abcdef');
  assert.deepEqual(state.recent, ['#abcdef']);
  assert.deepEqual(partsDuring(() => addRecent('#ABCDEF')), []);
  assert.deepEqual(partsDuring(() => addRecent('#000000')), ['recent']);
  assert.deepEqual(state.recent, ['#000000', '#abcdef']);
});
