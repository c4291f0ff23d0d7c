// The numbers of pictures coming in and of size changes: the fit of a pasted
// picture, the copied rectangle, Image size, the nine Canvas size anchors
// (halves go up), Canvas expansion's limits and the crop box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  fitScale, copyRect, imageSize, anchorOffset, ANCHORS, expandSize, cropBox, side, TOO_BIG_MSG, MARGIN_MSG,
} from '../../public/js/features/size-rules.js';

test('a picture is shrunk to fit the canvas, never enlarged', () => {
  const cases = [[400, 100, 200, 200, 0.5], [100, 400, 200, 200, 0.5], [50, 60, 200, 200, 1], [200, 200, 200, 200, 1]];
  for (const [w, h, W, H, want] of cases) assert.equal(fitScale(w, h, W, H), want, `${w} x ${h} on ${W} x ${H}`);
});

test('a copy takes the selection box on whole pixels (even past the canvas) or the whole canvas', () => {
  const cases = [
    ['no selection', null, { x: 0, y: 0, w: 100, h: 50 }],
    ['fractional', { x: 10.5, y: 3.2, w: 4.1, h: 2 }, { x: 10, y: 3, w: 5, h: 2 }],
    ['past the left edge', { x: -5, y: 0, w: 10, h: 10 }, { x: -5, y: 0, w: 10, h: 10 }],
    ['too thin', { x: 1, y: 1, w: 0, h: 5 }, null],
  ];
  for (const [name, sel, want] of cases) assert.deepEqual(copyRect(sel, 100, 50), want, name);
});

test('Image size: Keep the shape follows the width; every side stays within 16..8000', () => {
  const cases = [
    ['4000 x 2000 to width 1000', [4000, 2000], { w: 1000, h: 77, keep: true }, { w: 1000, h: 500 }],
    ['without Keep the shape', [4000, 2000], { w: 1000, h: 77, keep: false }, { w: 1000, h: 77 }],
    ['a tall picture cannot pass 8000', [100, 1000], { w: 1000, keep: true }, { w: 1000, h: 8000 }],
    ['a wide picture cannot go under 16', [8000, 100], { w: 100, keep: true }, { w: 100, h: 16 }],
    ['typed sides held and rounded', [64, 64], { w: 9000.4, h: 3.6, keep: false }, { w: 8000, h: 16 }],
    ['a blank width keeps the old one', [300, 200], { w: NaN, keep: true }, { w: 300, h: 200 }],
  ];
  for (const [name, [W, H], v, want] of cases) assert.deepEqual(imageSize(W, H, v), want, name);
  assert.equal(side(16.5, 1), 17, 'halves go up');
});

test('Canvas size anchors put the old picture where the table says; odd differences round halves up', () => {
  const at = (a, w, h) => { const o = anchorOffset(a, 100, 100, w, h); return [o.x, o.y]; };
  assert.deepEqual(at('c', 103, 103), [2, 2], '+3 centred');
  assert.deepEqual(at('c', 97, 97), [-1, -1], '-3 centred');
  const want = { c: [10, 20], tl: [0, 0], t: [10, 0], tr: [20, 0], l: [0, 20], r: [20, 20], bl: [0, 40], b: [10, 40], br: [20, 40] };
  for (const [value] of ANCHORS) assert.deepEqual(at(value, 120, 140), want[value], value);
  assert.deepEqual(ANCHORS.map((a) => a[1]), ['Centre', 'Top left', 'Top', 'Top right', 'Left', 'Right', 'Bottom left', 'Bottom', 'Bottom right']);
});

test('Canvas expansion: up to 8000 allowed, one more refused; margins outside 0..4000 or fractional refused', () => {
  const m = (top, bottom, left, right) => ({ top, bottom, left, right });
  assert.deepEqual(expandSize(4000, 100, m(1, 2, 3000, 1000)), { w: 8000, h: 103, x: 3000, y: 1 });
  const refused = [
    ['one pixel past 8000', m(0, 0, 3000, 1001), TOO_BIG_MSG],
    ['a negative margin', m(-5, 0, 0, 0), MARGIN_MSG],
    ['a fractional margin', m(0, 1.5, 0, 0), MARGIN_MSG],
    ['a margin over 4000', m(0, 0, 4001, 0), MARGIN_MSG],
    ['a blank margin', m(NaN, 0, 0, 0), MARGIN_MSG],
  ];
  for (const [name, margins, error] of refused) assert.deepEqual(expandSize(4000, 100, margins), { error }, name);
});

test('crop box: from the box start on whole pixels, cut at the canvas; a box starting outside keeps its size', () => {
  const cases = [
    ['inside', { x: 10.5, y: 5, w: 20, h: 10.2 }, { x: 10, y: 5, w: 20, h: 11 }],
    ['reaching past the right edge', { x: 90, y: 0, w: 30, h: 10 }, { x: 90, y: 0, w: 10, h: 10 }],
    ['starting left of the canvas', { x: -10, y: -5, w: 30, h: 20 }, { x: 0, y: 0, w: 30, h: 20 }],
    ['wholly past the canvas', { x: 120, y: 0, w: 10, h: 10 }, null],
  ];
  for (const [name, sel, want] of cases) assert.deepEqual(cropBox(sel, 100, 50), want, name);
});
