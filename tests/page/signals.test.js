import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SIGNALS, on, emit } from '../../public/js/core/signals.js';

test('signals reach their listeners in order, with the payload, until stopped', () => {
  const got = [];
  const stopA = on('theme', (m) => got.push(`a:${m}`));
  const stopB = on('theme', (m) => got.push(`b:${m}`));
  emit('theme', 'dark');
  stopA();
  emit('theme', 'light');
  stopB();
  emit('theme', 'dark');
  assert.deepEqual(got, ['a:dark', 'b:dark', 'b:light']);
});

test('a failing listener does not stop the others or the emitter', (t) => {
  t.mock.method(console, 'error', () => {});
  const got = [];
  const stops = [on('layers', () => { throw new Error('boom'); }), on('layers', () => got.push('after'))];
  assert.doesNotThrow(() => emit('layers'));
  assert.deepEqual(got, ['after']);
  for (const stop of stops) stop();
});

test('an unlisted signal name is refused on both sides, so a typo cannot go silent', () => {
  assert.throws(() => on('layer', () => {}), /Unknown signal "layer"/);
  assert.throws(() => emit('colours'), /Unknown signal "colours"/);
  for (const [name, doc] of Object.entries(SIGNALS)) assert.ok(doc.length > 10, `${name} says what it means`);
});
