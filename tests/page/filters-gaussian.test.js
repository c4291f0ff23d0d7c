// The Gaussian blur against a direct two-dimensional convolution with the true
// kernel (transparent outside, colour weighted by alpha), on a fixture with
// hard edges, soft alpha and pixels at the border.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { blurRGBA, boxExtents } from '../../public/js/features/filters/gaussian.js';

const W = 41;
const H = 33;

// Opaque blocks of colour, a half-transparent square and a lone pixel at a corner.
function fixture() {
  const d = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      if (x > 8 && x < 30 && y > 5 && y < 20) d.set([230, 40, 10, 255], i);
      else if (x > 14 && y > 18) d.set([20, 90, 250, 120], i);
    }
  }
  d.set([255, 255, 255, 255], 0);
  return d;
}

// The blur worked out directly: every output a sum over every input pixel.
function direct(src, sigma) {
  const out = new Uint8ClampedArray(src.length);
  const r = Math.ceil(sigma * 4);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const acc = [0, 0, 0, 0];
      let norm = 0;
      for (let v = -r; v <= r; v++) {
        for (let u = -r; u <= r; u++) {
          const w = Math.exp(-(u * u + v * v) / (2 * sigma * sigma));
          norm += w;
          const sx = x + u;
          const sy = y + v;
          if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
          const j = (sy * W + sx) * 4;
          const a = src[j + 3];
          acc[0] += w * src[j] * a;
          acc[1] += w * src[j + 1] * a;
          acc[2] += w * src[j + 2] * a;
          acc[3] += w * a;
        }
      }
      const i = (y * W + x) * 4;
      const a = acc[3] / norm;
      if (a < 0.5) continue;
      out.set([acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a], i);
    }
  }
  return out;
}

// The largest difference of premultiplied values (colour times alpha / 255)
// and of alpha, so that colour under almost no alpha does not count.
function worst(a, b) {
  let m = 0;
  for (let i = 0; i < a.length; i += 4) {
    m = Math.max(m, Math.abs(a[i + 3] - b[i + 3]));
    for (let c = 0; c < 3; c++) m = Math.max(m, Math.abs(a[i + c] * a[i + 3] - b[i + c] * b[i + 3]) / 255);
  }
  return m;
}

test('small deviations match the direct convolution within one level', () => {
  const src = fixture();
  for (const sigma of [0.5, 1, 1.5, 1.9]) {
    const got = blurRGBA(src, W, H, sigma);
    assert.ok(worst(got, direct(src, sigma)) <= 1, `sigma ${sigma}: ${worst(got, direct(src, sigma))}`);
  }
});

// From a deviation of 2 the three boxes of the standard stand in for the
// kernel: their spread differs a little from sigma, a few levels on hard
// edges, but nothing may be lost at the picture's border.
test('large deviations use three boxes and stay close to the direct convolution', () => {
  const src = fixture();
  for (const sigma of [2, 3, 4, 6.5, 12]) {
    const got = blurRGBA(src, W, H, sigma);
    const err = worst(got, direct(src, sigma));
    assert.ok(err <= 12, `sigma ${sigma}: ${err}`);
  }
  // a fully opaque picture keeps the same share of alpha at every border
  const flat = new Uint8ClampedArray(W * H * 4).fill(255);
  const out = blurRGBA(flat, W, H, 4);
  const alpha = (x, y) => out[(y * W + x) * 4 + 3];
  assert.equal(alpha(0, 16), alpha(W - 1, 16));
  assert.equal(alpha(20, 0), alpha(20, H - 1));
  assert.equal(alpha(0, 0), alpha(W - 1, H - 1));
  assert.ok(Math.abs(alpha(0, 16) - 255 * 0.55) < 8, `${alpha(0, 16)}`);
});

test('box sizes of the three-box approximation, odd and even', () => {
  // d = floor(sigma * 3 * sqrt(2 pi) / 4 + 0.5): 5 at 2.5 (three of 5), 4 at 2 (4, 4 and 5)
  assert.deepEqual(boxExtents(2.5), [[2, 2], [2, 2], [2, 2]]);
  assert.deepEqual(boxExtents(2), [[2, 1], [1, 2], [2, 2]]);
});
