// CSS filter lists computed in JS: parsing as the canvas would accept them,
// the Filter Effects matrices and transfer functions worked out by hand, and
// the Gaussian blur with transparent pixels outside the picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseFilterList, filterPixels, applyFilterList, gaussianKernel, colourMatrix } from '../../public/js/features/css-filter.js';

test('filter lists parse with their units, defaults and caps; bad lists give null', () => {
  const ok = [
    ['hue-rotate(20deg) saturate(1.3) blur(2px)', [['hue-rotate', 20], ['saturate', 1.3], ['blur', 2]]],
    ['brightness(90%)', [['brightness', 0.9]]],
    ['hue-rotate(0.5turn)', [['hue-rotate', 180]]],
    ['hue-rotate(100grad)', [['hue-rotate', 90]]],
    ['hue-rotate(-90deg)', [['hue-rotate', -90]]],
    ['hue-rotate(0)', [['hue-rotate', 0]]],
    ['blur(0)', [['blur', 0]]],
    ['grayscale()', [['grayscale', 1]]],
    ['blur()', [['blur', 0]]],
    ['invert(250%)', [['invert', 1]]],
    ['sepia(3)', [['sepia', 1]]],
    ['contrast(300%)', [['contrast', 3]]],
    ['  Opacity(.5)  GRAYSCALE(1)', [['opacity', 0.5], ['grayscale', 1]]],
    ['none', []],
  ];
  for (const [css, want] of ok) {
    const got = parseFilterList(css).map(({ fn, value }) => [fn, value]);
    assert.equal(got.length, want.length, css);
    got.forEach(([fn, v], i) => {
      assert.equal(fn, want[i][0], css);
      assert.ok(Math.abs(v - want[i][1]) < 1e-9, `${css}: ${v}`);
    });
  }
  const bad = ['blur(2)', 'blur(-1px)', 'blur(10%)', 'brightness(-1)', 'hue-rotate(20)', 'saturate(1px)',
    'sparkle(1)', 'blur(2px', 'drop-shadow(1px 1px 2px red)', 'url(x.svg)', '', 'brightness(1) , blur(1px)', 'brightness(1,2)'];
  for (const css of bad) assert.equal(parseFilterList(css), null, css);
});

// Filters one RGBA pixel and returns its four bytes.
function one(px, css) {
  return Array.from(filterPixels(new Uint8ClampedArray(px), 1, 1, css));
}

test('colour functions match the Filter Effects matrices', () => {
  const cases = [
    // grayscale(1): 0.2126 R + 0.7152 G + 0.0722 B = 42.52 + 71.52 + 3.61 = 117.65
    ['grayscale(1)', [200, 100, 50, 255], [118, 118, 118, 255]],
    // sepia(1) of (200, 100, 50): R 78.6+76.9+9.45 = 164.95, G 69.8+68.6+8.4 = 146.8, B 54.4+53.4+6.55 = 114.35
    ['sepia(1)', [200, 100, 50, 255], [165, 147, 114, 255]],
    // saturate(0) uses 0.213 / 0.715 / 0.072: 42.6 + 71.5 + 3.6 = 117.7
    ['saturate(0)', [200, 100, 50, 255], [118, 118, 118, 255]],
    // saturate(2) of pure red: R 0.213+1.574 = 1.787 -> 255, G 0.213-0.426 < 0 -> 0
    ['saturate(2)', [255, 0, 0, 255], [255, 0, 0, 255]],
    // hue-rotate(180deg): cos -1, sin 0 -> R row (-0.574, 1.43, 0.144)
    ['hue-rotate(180deg)', [255, 0, 0, 255], [0, 109, 109, 255]],
    ['hue-rotate(360deg)', [200, 100, 50, 255], [200, 100, 50, 255]],
    ['brightness(0.5)', [200, 100, 51, 255], [100, 50, 26, 255]],
    ['brightness(2)', [200, 100, 50, 255], [255, 200, 100, 255]],
    // contrast(a): aC + (0.5 - 0.5a); at 1.5: 1.5 C - 63.75 (bytes); at 3 the darks clamp to 0
    ['contrast(1.5)', [200, 100, 50, 255], [236, 86, 11, 255]],
    ['contrast(3)', [200, 100, 50, 255], [255, 45, 0, 255]],
    ['contrast(0)', [200, 100, 50, 255], [128, 128, 128, 255]],
    ['invert(1)', [200, 100, 50, 255], [55, 155, 205, 255]],
    // invert(0.25): 0.25 + 0.5 C -> 63.75 + 100, 63.75 + 50, 63.75 + 25
    ['invert(25%)', [200, 100, 50, 255], [164, 114, 89, 255]],
    ['opacity(0.5)', [200, 100, 50, 200], [200, 100, 50, 100]],
    ['opacity(0)', [200, 100, 50, 255], [0, 0, 0, 0]],
    // each step is clamped before the next: brightness(2) then brightness(0.5) does not restore 200
    ['brightness(2) brightness(0.5)', [200, 100, 50, 255], [128, 100, 50, 255]],
    ['none', [200, 100, 50, 255], [200, 100, 50, 255]],
  ];
  for (const [css, px, want] of cases) assert.deepEqual(one(px, css), want, css);
  // grayscale rows sum to 1 at every amount, so grey stays grey
  for (const a of [0, 0.3, 1]) {
    const m = colourMatrix('grayscale', a);
    for (let r = 0; r < 3; r++) assert.ok(Math.abs(m[r * 3] + m[r * 3 + 1] + m[r * 3 + 2] - 1) < 1e-9);
  }
  assert.equal(filterPixels(new Uint8ClampedArray(4), 1, 1, 'blur(2)'), null);
});

test('blur is a Gaussian of the given deviation with transparent outside', () => {
  const k = gaussianKernel(2);
  assert.equal(k.length, 13);
  assert.ok(Math.abs(k.reduce((a, b) => a + b, 0) - 1) < 1e-12);
  assert.ok(Math.abs(k[6] / k[8] - Math.exp(2 / 4)) < 1e-12, 'weights fall as exp(-x²/2σ²)');

  // an opaque 9 x 9 picture: the centre stays, the corner loses alpha to the outside
  const w = 9, h = 9;
  const full = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < full.length; i += 4) full.set([40, 80, 120, 255], i);
  const out = filterPixels(full, w, h, 'blur(1px)');
  const at = (x, y) => Array.from(out.slice((y * w + x) * 4, (y * w + x) * 4 + 4));
  assert.deepEqual(at(4, 4), [40, 80, 120, 255]);
  const k1 = gaussianKernel(1);
  const inside = k1.slice(3).reduce((a, b) => a + b, 0); // the weights that fall on the picture at an edge
  assert.equal(at(0, 0)[3], Math.round(255 * inside * inside));
  assert.deepEqual(at(0, 0).slice(0, 3), [40, 80, 120], 'colour does not darken at the edge');

  // a single white pixel spreads symmetrically; colour of its spread stays white
  const dot = new Uint8ClampedArray(w * h * 4);
  dot.set([255, 255, 255, 255], (4 * w + 4) * 4);
  const spread = applyFilterList(dot, w, h, [{ fn: 'blur', value: 1 }]);
  const a = (x, y) => spread[(y * w + x) * 4 + 3];
  assert.equal(a(4, 4), Math.round(255 * k1[3] * k1[3]));
  assert.equal(a(3, 4), a(5, 4));
  assert.equal(a(4, 3), a(3, 4));
  assert.equal(a(5, 5), Math.round(255 * k1[4] * k1[4]));
  assert.deepEqual(Array.from(spread.slice((4 * w + 5) * 4, (4 * w + 5) * 4 + 3)), [255, 255, 255]);
  assert.equal(a(0, 0), 0);
});

test('large blurs use three box blurs that stay close to the Gaussian and keep the paint', () => {
  // an opaque white column in a 61 x 61 picture, blurred with sigma 4: the middle row
  // spreads like the Gaussian across, and the column's paint is kept
  const w = 61, h = 61, sigma = 4;
  const src = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++) src.set([255, 255, 255, 255], (y * w + 30) * 4);
  const out = applyFilterList(src, w, h, [{ fn: 'blur', value: sigma }]);
  const alpha = (x) => out[(30 * w + x) * 4 + 3];
  let total = 0;
  for (let x = 0; x < w; x++) total += alpha(x);
  assert.ok(Math.abs(total - 255) <= 8, `the paint is kept: ${total}`);
  for (let x = 18; x <= 42; x++) {
    const gauss = 255 * Math.exp(-((x - 30) ** 2) / (2 * sigma * sigma)) / (sigma * Math.sqrt(2 * Math.PI));
    assert.ok(Math.abs(alpha(x) - gauss) <= 3, `x ${x}: ${alpha(x)} vs ${gauss.toFixed(1)}`);
  }
  assert.equal(alpha(20), alpha(40), 'symmetric');
  assert.deepEqual(Array.from(out.slice((30 * w + 27) * 4, (30 * w + 27) * 4 + 3)), [255, 255, 255], 'colour stays white');
});
