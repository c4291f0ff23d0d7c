// The colour picker's geometry and the colour panel's rules: ring angles,
// square and triangle picks and their markers, the triangle's turn, the
// bars, the HSV that keeps its hue on greys, the fields and the recent row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as G from '../../public/js/ui/picker-geometry.js';
import { hsvKeepingHue, parseHexField, colourFromFields, channelValue } from '../../public/js/ui/colour-model.js';

const close = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);

test('ring: red at the top, hues clockwise, marker and pick agree', () => {
  const cases = [[160, 10, 0], [310, 160, 90], [160, 310, 180], [10, 160, 270]];
  for (const [x, y, hue] of cases) close(G.ringHue(x, y), hue, 1e-9, `(${x},${y})`);
  for (let h = 0; h < 360; h += 17) {
    const p = G.ringPoint(h);
    close(G.ringHue(p.x, p.y), h, 1e-9, `hue ${h}`);
    close(Math.hypot(p.x - G.CX, p.y - G.CY), (G.RING_OUTER + G.RING_INNER) / 2, 1e-9, 'middle circle');
  }
  assert.equal(G.pickZone(160, 160 - (G.RING_INNER - 2)), 'ring');
  assert.equal(G.pickZone(160, 160 - (G.RING_INNER - 3)), 'inner');
  assert.equal(G.pickZone(0, 0), 'ring', 'outside the wheel still counts as the ring');
});

test('square: picks clamp to the edges and round-trip through the marker', () => {
  const { left, top, side } = G.squareBox();
  close(side, G.RING_INNER * Math.SQRT2 * 0.9, 1e-9, 'side');
  assert.deepEqual(G.squarePick(left - 50, top - 50), { s: 0, v: 1 });
  assert.deepEqual(G.squarePick(left + side + 9, top + side + 9), { s: 1, v: 0 });
  for (const [s, v] of [[0.25, 0.75], [1, 1], [0, 0], [0.5, 0.1]]) {
    const p = G.squarePoint(s, v);
    const back = G.squarePick(p.x, p.y);
    close(back.s, s, 1e-9, 's');
    close(back.v, v, 1e-9, 'v');
  }
});

test('triangle: barycentric picks round-trip, outside points clamp onto it', () => {
  for (const angle of [0, 0.55, -0.56, 2]) {
    const c = G.triangleCorners(angle);
    const w = G.barycentric(c.white.x, c.white.y, c);
    close(w.white, 1, 1e-9, 'white corner');
    for (const [s, v] of [[0.3, 0.6], [1, 1], [0.5, 0.5], [0.9, 0.2]]) {
      const p = G.trianglePoint(s, v, angle);
      const back = G.trianglePick(p.x, p.y, angle);
      close(back.s, s, 1e-6, `s at angle ${angle}`);
      close(back.v, v, 1e-6, `v at angle ${angle}`);
    }
    const bk = G.trianglePick(c.black.x, c.black.y, angle);
    assert.deepEqual([bk.s, bk.v], [0, 0]);
    // a point far beyond the hue corner picks the pure hue
    const far = G.trianglePick(G.CX + (c.hue.x - G.CX) * 3, G.CY + (c.hue.y - G.CY) * 3, angle);
    close(far.s, 1, 1e-6, 'far s');
    close(far.v, 1, 1e-6, 'far v');
  }
});

test('triangle: yellow tips about 32 degrees up, blue as much down, and the turn settles', () => {
  const yellow = (G.triangleTarget(60) * 180) / Math.PI;
  const blue = (G.triangleTarget(240) * 180) / Math.PI;
  close(yellow, -32, 1.5, 'yellow');
  close(blue, 32, 1.5, 'blue');
  let a = G.triangleTarget(60);
  const goal = G.triangleTarget(240);
  const seen = [a];
  for (let i = 0; i < 100 && a !== goal; i++) { a = G.triangleStep(a, goal); seen.push(a); }
  assert.equal(a, goal, 'snaps to the target');
  assert.ok(seen.length > 10, 'turns over several frames');
  for (let i = 1; i < seen.length; i++) assert.ok(seen[i] >= seen[i - 1], 'moves one way only');
  close(seen[1] - seen[0], (goal - seen[0]) / 4, 1e-12, 'a quarter of the way per frame');
});

test('triangle image: the pure hue at its corner, white and black at theirs, nothing outside', () => {
  const angle = 0.3;
  const img = G.triangleImage(0, angle);
  const c = G.triangleCorners(angle);
  const at = (p, dx = 0, dy = 0) => {
    const i = ((Math.floor(p.y + dy) - img.y) * img.w + (Math.floor(p.x + dx) - img.x)) * 4;
    return Array.from(img.data.slice(i, i + 4));
  };
  const toCentre = (p) => [Math.sign(G.CX - p.x) * 3, Math.sign(G.CY - p.y) * 3];
  const hue = at(c.hue, ...toCentre(c.hue));
  assert.ok(hue[0] > 220 && hue[1] < 40 && hue[2] < 40 && hue[3] === 255, `hue corner ${hue}`);
  const white = at(c.white, ...toCentre(c.white));
  assert.ok(white.slice(0, 3).every((x) => x > 215), `white corner ${white}`);
  const black = at(c.black, ...toCentre(c.black));
  assert.ok(black.slice(0, 3).every((x) => x < 40), `black corner ${black}`);
  const boxCorners = [[0, 0], [img.w - 1, 0], [0, img.h - 1], [img.w - 1, img.h - 1]];
  const clear = boxCorners.filter(([i, j]) => img.data[(j * img.w + i) * 4 + 3] === 0);
  assert.ok(clear.length >= 1, 'box corners beyond the triangle stay transparent');
});

test('bars: pick and marker positions', () => {
  assert.equal(G.barPick(0, 200), 0);
  assert.equal(G.barPick(4, 200), 0);
  assert.equal(G.barPick(196, 200), 1);
  assert.equal(G.barPick(100, 200), 0.5);
  assert.equal(G.barMarkerX(0, 400), 7);
  assert.equal(G.barMarkerX(1, 400), 393);
});

test('picker HSV keeps the hue on greys and the saturation on black', () => {
  const prev = { h: 200, s: 0.6, v: 0.8 };
  const cases = [
    ['#000000', { h: 200, s: 0.6, v: 0 }],
    ['#808080', { h: 200, s: 0, v: 128 / 255 }],
    ['#ffffff', { h: 200, s: 0, v: 1 }],
    ['#ff0000', { h: 0, s: 1, v: 1 }],
  ];
  for (const [hex, want] of cases) {
    const got = hsvKeepingHue(hex, prev);
    for (const k of ['h', 's', 'v']) close(got[k], want[k], 1e-9, `${hex} ${k}`);
  }
  assert.deepEqual(hsvKeepingHue('#000000', null), { h: 0, s: 0, v: 0 });
});

test('hex field: six digits with or without "#", anything else refused', () => {
  const cases = [['ff8800', '#ff8800'], ['#FF8800', '#ff8800'], ['  #a1B2c3 ', '#a1b2c3'], ['#f80', null], ['f80', null], ['#ff88001', null], ['#gg8800', null], ['', null], ['##ff8800', null]];
  for (const [text, want] of cases) assert.equal(parseHexField(text), want, text);
});

test('RGB fields: empty or junk is 0, clamped and rounded', () => {
  const cases = [['', 0], ['x', 0], ['300', 255], ['-5', 0], ['12.5', 13], [' 7 ', 7]];
  for (const [text, want] of cases) assert.equal(channelValue(text), want, text);
  assert.equal(colourFromFields('255', '', '136.2'), '#ff0088');
});
