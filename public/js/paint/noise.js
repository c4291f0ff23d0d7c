// Random helpers and smooth value noise shared by the generated texture tips.
// Every function takes an optional `rand` (uniform 0..1) so tests can fix it.

// A uniform number between a and b, drawing a fresh u each call.
export function rr(a, b, rand = Math.random) {
  return a + rand() * (b - a);
}

// Smoothstep from e0 to e1 (falls from 1 to 0 when e0 > e1).
export function smooth01(e0, e1, v) {
  let t = (v - e0) / (e1 - e0);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return t * t * (3 - 2 * t);
}

// w × h values of smooth value noise in 0..1 (row-major), `octaves` layers,
// each with half the cell size and half the weight of the one before.
export function noiseField(w, h, cell, octaves, rand = Math.random) {
  const out = new Float32Array(w * h);
  let amp = 1;
  let ampSum = 0;
  let size = cell;
  for (let o = 0; o < octaves; o++) {
    const c = Math.max(1, size);
    const gw = Math.ceil(w / c) + 2;
    const gh = Math.ceil(h / c) + 2;
    const grid = new Float32Array(gw * gh);
    for (let i = 0; i < grid.length; i++) grid[i] = rand();
    for (let y = 0; y < h; y++) {
      const fy = y / c;
      const y0 = Math.floor(fy);
      const ty = fy - y0;
      const sy = ty * ty * (3 - 2 * ty);
      const row0 = y0 * gw;
      const row1 = row0 + gw;
      for (let x = 0; x < w; x++) {
        const fx = x / c;
        const x0 = Math.floor(fx);
        const tx = fx - x0;
        const sx = tx * tx * (3 - 2 * tx);
        const top = grid[row0 + x0] + (grid[row0 + x0 + 1] - grid[row0 + x0]) * sx;
        const bot = grid[row1 + x0] + (grid[row1 + x0 + 1] - grid[row1 + x0]) * sx;
        out[y * w + x] += amp * (top + (bot - top) * sy);
      }
    }
    ampSum += amp;
    amp /= 2;
    size /= 2;
  }
  for (let i = 0; i < out.length; i++) out[i] /= ampSum;
  return out;
}

// Fills an RGBA byte array (s × s) with white and alpha f(x, y, i) × 255.
export function alphaPixels(s, f, data = new Uint8ClampedArray(s * s * 4)) {
  for (let y = 0, i = 0; y < s; y++) {
    for (let x = 0; x < s; x++, i++) {
      const a = Math.round(f(x, y, i) * 255);
      const o = i * 4;
      data[o] = data[o + 1] = data[o + 2] = 255;
      data[o + 3] = a < 0 ? 0 : a > 255 ? 255 : a;
    }
  }
  return data;
}
