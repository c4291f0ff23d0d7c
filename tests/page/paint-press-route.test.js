import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pressAction, cancelsPress, tapResult, eventSamples, snapAngleOf } from '../../public/js/paint/press-route.js';

const base = { hasDoc: true, type: 'mouse', touches: 0, button: 0, space: false, tool: 'brush', alt: false, shift: false, hasLastEnd: false };

test('where a press goes', () => {
  const cases = [
    [{ hasDoc: false }, 'ignore'],
    [{}, 'tool'],
    [{ type: 'touch', touches: 1 }, 'tool'],
    [{ type: 'touch', touches: 2 }, 'gesture'],
    [{ type: 'touch', touches: 3, tool: 'hand' }, 'gesture'],
    [{ button: 1 }, 'pan'],
    [{ space: true }, 'pan'],
    [{ tool: 'hand' }, 'pan'],
    [{ button: 2 }, 'ignore'],
    [{ type: 'pen', button: 5 }, 'tool'],
    [{ alt: true, shift: true, tool: 'eraser' }, 'snap-centre'],
    [{ alt: true }, 'pick'],
    [{ alt: true, tool: 'gradient' }, 'pick'],
    [{ alt: true, tool: 'eraser' }, 'tool'],
    [{ alt: true, tool: 'select' }, 'tool'],
    [{ shift: true, hasLastEnd: true }, 'line'],
    [{ shift: true, hasLastEnd: true, tool: 'eraser' }, 'line'],
    [{ shift: true, hasLastEnd: true, tool: 'dot' }, 'line'],
    [{ shift: true, hasLastEnd: true, tool: 'selpen' }, 'tool'],
    [{ shift: true, hasLastEnd: false }, 'tool'],
    [{ busy: true }, 'ignore'],
    [{ busy: true, type: 'touch', touches: 1 }, 'ignore'],
    [{ busy: true, type: 'touch', touches: 2 }, 'gesture'],
    [{ busy: true, button: 1 }, 'ignore'],
  ];
  for (const [over, want] of cases) assert.equal(pressAction({ ...base, ...over }), want, JSON.stringify(over));
});

test('a second touch cancels only a young press', () => {
  assert.equal(cancelsPress(true, 1000, 1100), true);
  assert.equal(cancelsPress(true, 1000, 1299), true);
  assert.equal(cancelsPress(true, 1000, 1300), false);
  assert.equal(cancelsPress(false, 1000, 1100), false);
});

test('taps: two fingers undo, three redo, moved or slow ones nothing', () => {
  const cases = [
    [{ count: 2, t: 0, moved: false }, 100, 'undo'],
    [{ count: 3, t: 0, moved: false }, 279, 'redo'],
    [{ count: 4, t: 0, moved: false }, 10, 'redo'],
    [{ count: 2, t: 0, moved: false }, 280, null],
    [{ count: 2, t: 0, moved: true }, 50, null],
    [null, 50, null],
  ];
  for (const [info, now, want] of cases) assert.equal(tapResult(info, now), want);
});

test('coalesced samples, or the event itself', () => {
  const a = { getCoalescedEvents: () => [1, 2, 3] };
  const b = { getCoalescedEvents: () => [] };
  const c = {};
  assert.deepEqual(eventSamples(a), [1, 2, 3]);
  assert.deepEqual(eventSamples(b), [b]);
  assert.deepEqual(eventSamples(c), [c]);
});

test('snap angle of a drag direction, in 0..180 degrees', () => {
  const deg = Math.PI / 180;
  for (const [rad, label] of [[30 * deg, 30], [-45 * deg, 135], [180 * deg, 0], [-0.1 * deg, 0], [90 * deg, 90]]) {
    const r = snapAngleOf(rad);
    assert.equal(r.label, `Snap angle: ${label}°`);
    assert.ok(r.angle >= 0 && r.angle < Math.PI);
  }
});
