import test from 'node:test';
import assert from 'node:assert/strict';
import { showMarkup, forgetMarkup } from '../../public/js/ui/markup.js';

// An element that counts how often its markup is written.
function element() {
  let html = '';
  return {
    writes: 0,
    get innerHTML() { return html; },
    set innerHTML(v) { html = v; this.writes += 1; },
  };
}

test('markup is written only when it differs from what the element was given, or after a change in place', () => {
  const a = element();
  const b = element();
  showMarkup(a, '<i>1</i>');
  showMarkup(a, '<i>1</i>');
  assert.equal(a.writes, 1);
  showMarkup(b, '<i>1</i>'); // each element keeps its own
  assert.equal(b.writes, 1);
  showMarkup(a, '<i>2</i>');
  assert.deepEqual([a.innerHTML, a.writes], ['<i>2</i>', 2]);
  forgetMarkup(a);
  showMarkup(a, '<i>2</i>');
  assert.equal(a.writes, 3);
  showMarkup(a, '');
  assert.deepEqual([a.innerHTML, a.writes], ['', 4]);
});
