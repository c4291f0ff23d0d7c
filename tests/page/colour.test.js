import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hexToRgb, rgbToHex, hsvToRgb, rgbToHsv, escapeHTML } from '../../public/js/core/colour.js';

const near = (a, b, eps = 1e-9) =>
  a.forEach((x, i) => assert.ok(Math.abs(x - b[i]) <= eps, `${a} vs ${b} at ${i}`));

test('hexToRgb reads the three channels from their bits', () => {
  const cases = [
    ['#000000', [0, 0, 0]],
    ['#ffffff', [255, 255, 255]],
    ['#1b2330', [27, 35, 48]],
    ['#f2780f', [242, 120, 15]],
    ['#FF8800', [255, 136, 0]],
    ['#0000ff', [0, 0, 255]],
  ];
  for (const [hex, rgb] of cases) assert.deepEqual(hexToRgb(hex), rgb, hex);
});

test('rgbToHex rounds, clamps and writes lower case', () => {
  const cases = [
    [[0, 0, 0], '#000000'],
    [[255, 255, 255], '#ffffff'],
    [[27, 35, 48], '#1b2330'],
    [[254.5, 0.49, 10.5], '#ff000b'],
    [[300, -20, 1e9], '#ff00ff'],
    [[NaN, 16, 15], '#00100f'],
  ];
  for (const [rgb, hex] of cases) assert.equal(rgbToHex(...rgb), hex, String(rgb));
});

test('hsvToRgb follows the standard model and does not round', () => {
  const cases = [
    [[0, 1, 1], [255, 0, 0]],
    [[60, 1, 1], [255, 255, 0]],
    [[120, 1, 1], [0, 255, 0]],
    [[240, 1, 1], [0, 0, 255]],
    [[300, 1, 1], [255, 0, 255]],
    [[360, 1, 1], [255, 0, 0]],
    [[30, 1, 1], [255, 127.5, 0]],
    [[200, 0, 0.5], [127.5, 127.5, 127.5]],
    [[123, 0.7, 0], [0, 0, 0]],
  ];
  for (const [hsv, rgb] of cases) near(hsvToRgb(...hsv), rgb, 1e-9);
});

test('rgbToHsv gives hue 0 for greys and tests red before green', () => {
  const cases = [
    [[255, 0, 0], [0, 1, 1]],
    [[0, 255, 0], [120, 1, 1]],
    [[0, 0, 255], [240, 1, 1]],
    [[255, 0, 128], [360 - 60 * 128 / 255, 1, 1]],
    [[128, 128, 128], [0, 0, 128 / 255]],
    [[0, 0, 0], [0, 0, 0]],
    [[255, 255, 0], [60, 1, 1]],
  ];
  for (const [rgb, hsv] of cases) near(rgbToHsv(...rgb), hsv, 1e-9);
});

test('hex survives a trip through HSV and back', () => {
  for (const hex of ['#1b2330', '#f2780f', '#3fc1c9', '#7b4fd6', '#ffffff', '#000000', '#808080']) {
    const hsv = rgbToHsv(...hexToRgb(hex));
    assert.equal(rgbToHex(...hsvToRgb(...hsv)), hex);
  }
});

test('escapeHTML replaces the five markup characters', () => {
  assert.equal(escapeHTML(`<a href="x">Tom & Jerry's</a>`),
    '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
  assert.equal(escapeHTML('&amp;'), '&amp;amp;');
  assert.equal(escapeHTML('plain'), 'plain');
  assert.equal(escapeHTML(42), '42');
  assert.equal(escapeHTML(null), '');
});
