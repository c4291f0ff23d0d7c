// The Gaussian blur against a direct two-dimensional convolution with the true
// kernel (transparent outside, colour weighted by alpha), on a fixture with
// hard edges, soft alpha and pixels at the border.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { blurRGBA, boxExtents, boxesOfVariance } from '../../public/js/features/filters/gaussian.js';

const W = 41;
const H = 33;

// Opaque blocks of colour, a half-transparent square, a lone pixel at a
// corner and green under zero alpha, which must not bleed into anything.
function fixture() {
  const d = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      if (x > 8 && x < 30 && y > 5 && y < 20) d.set([230, 40, 10, 255], i);
      else if (x > 14 && y > 18) d.set([20, 90, 250, 120], i);
      else if (x < 9) d.set([0, 255, 0, 0], i);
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
// edges, but nothing may be lost at the picture's border. From 8
// the boxes work at half size.
test('large deviations use three boxes and stay close to the direct convolution', () => {
  const src = fixture();
  for (const sigma of [2, 3, 4, 6.5, 8, 12, 20]) {
    const got = blurRGBA(src, W, H, sigma);
    const err = worst(got, direct(src, sigma));
    assert.ok(err <= 12, `sigma ${sigma}: ${err}`);
  }
});

// The picture's odd width and height leave the last cell of a shrunk blur
// partly outside: the enlargement must still put every border in the same place.
test('a fully opaque picture keeps the same share of alpha at every border', () => {
  const flat = new Uint8ClampedArray(W * H * 4).fill(255);
  for (const [sigma, near] of [[4, 0], [8, 1], [10, 1], [20, 1]]) {
    const out = blurRGBA(flat, W, H, sigma);
    const alpha = (x, y) => out[(y * W + x) * 4 + 3];
    const same = (a, b) => assert.ok(Math.abs(a - b) <= near, `sigma ${sigma}: ${a} and ${b}`);
    same(alpha(0, 16), alpha(W - 1, 16));
    same(alpha(1, 16), alpha(W - 2, 16));
    same(alpha(20, 0), alpha(20, H - 1));
    same(alpha(20, 1), alpha(20, H - 2));
    same(alpha(0, 0), alpha(W - 1, H - 1));
  }
  const out = blurRGBA(flat, W, H, 4);
  assert.ok(Math.abs(out[16 * W * 4 + 3] - 255 * 0.55) < 8, `${out[16 * W * 4 + 3]}`);
});

test('colour under no alpha never bleeds into the blur, at every size of work', () => {
  // opaque red on the left, green under zero alpha on the right
  const n = 37;
  const src = new Uint8ClampedArray(n * n * 4);
  for (let i = 0; i < src.length; i += 4) src.set((i / 4) % n < 18 ? [255, 0, 0, 255] : [0, 255, 0, 0], i);
  for (const sigma of [1, 4, 8, 20]) {
    const out = blurRGBA(src, n, n, sigma);
    for (let i = 0; i < out.length; i += 4) {
      if (!out[i + 3]) continue;
      assert.deepEqual([...out.subarray(i, i + 3)], [255, 0, 0], `sigma ${sigma} at ${(i / 4) % n}`);
    }
  }
});

// From a deviation of 8 the blur works at half size, from 16 at a quarter:
// the shrinking merges pixels into cells, yet a shape must still blur
// around its own centre whichever cell it starts in, with the spread of the
// full-size boxes.
test('shrunk blurs keep a shape in its place and spread it as the full-size boxes do', () => {
  const variance = (boxes) => boxes.reduce((v, [l, r]) => v + ((l + r + 1) ** 2 - 1) / 12, 0);
  // deviation, picture sizes (even and odd), how far the centre (pixels) and the variance (share) may stray
  const cases = [[8, [80, 81], 0.1, 0.06], [12, [80, 81], 0.1, 0.06], [16, [150, 151], 0.2, 0.08], [20, [150, 151], 0.2, 0.08]];
  for (const [sigma, sizes, centre, spread] of cases) {
    for (const n of sizes) {
      for (const shift of [0, 1, 2, 3]) {
        // an opaque 9 x 9 square from (x0, y0), a little off the middle
        const x0 = (n >> 1) - 4 + shift;
        const y0 = (n >> 1) - 4 + (shift >> 1);
        const src = new Uint8ClampedArray(n * n * 4);
        for (let y = y0; y < y0 + 9; y++) for (let x = x0; x < x0 + 9; x++) src.set([200, 100, 50, 255], (y * n + x) * 4);
        const out = blurRGBA(src, n, n, sigma);
        let mass = 0, mx = 0, my = 0, vx = 0;
        for (let i = 3; i < out.length; i += 4) {
          mass += out[i]; mx += out[i] * ((i >> 2) % n); my += out[i] * Math.floor((i >> 2) / n);
        }
        mx /= mass; my /= mass;
        for (let i = 3; i < out.length; i += 4) vx += out[i] * ((i >> 2) % n - mx) ** 2;
        vx = vx / mass - (81 - 1) / 12; // less the square's own
        const where = `${n} x ${n}, sigma ${sigma}, from (${x0}, ${y0})`;
        assert.ok(Math.abs(mx - x0 - 4) <= centre && Math.abs(my - y0 - 4) <= centre, `${where}: centre ${mx}, ${my}`);
        assert.ok(Math.abs(vx / variance(boxExtents(sigma)) - 1) <= spread, `${where}: variance ${vx}`);
        assert.ok(Math.abs(mass / (81 * 255) - 1) <= 0.03, `${where}: mass ${mass}`);
      }
    }
  }
});

test('box sizes of the three-box approximation, odd and even', () => {
  // d = floor(sigma * 3 * sqrt(2 pi) / 4 + 0.5): 5 at 2.5 (three of 5), 4 at 2 (4, 4 and 5)
  assert.deepEqual(boxExtents(2.5), [[2, 2], [2, 2], [2, 2]]);
  assert.deepEqual(boxExtents(2), [[2, 1], [1, 2], [2, 2]]);
});

test('three odd boxes come as close to a variance as a step of two in one width allows', () => {
  const variance = (boxes) => boxes.reduce((v, [l, r]) => v + ((l + r + 1) ** 2 - 1) / 12, 0);
  for (const v of [2, 12, 13.73, 91.56, 100, 2500]) {
    const boxes = boxesOfVariance(v);
    const widths = boxes.map(([l, r]) => l + r + 1);
    assert.ok(boxes.every(([l, r]) => l === r), `centred: ${boxes}`);
    assert.ok(Math.max(...widths) - Math.min(...widths) <= 2, `${widths}`);
    // one box two wider adds (4w + 4) / 12: the best is within half of that
    assert.ok(Math.abs(variance(boxes) - v) <= (4 * Math.max(...widths) + 4) / 24, `${v}: ${widths}`);
  }
});
