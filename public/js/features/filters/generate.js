// The generator filters' numbers and pixel work: seeded random numbers, value
// noise, cloud and sand pixels, grain, and the shapes of the pattern and of
// the focus, speed and burst lines (drawn by the caller on a canvas).
import { hexRgb } from './pixels.js';

const MODULUS = 2147483647;

// The one seeded generator state shared by the generators.
let seedRand = 1;

// Seeds the generator.
export function setSeed(n) {
  seedRand = n;
}

// The next number of the minimal standard generator, in 0..1.
export function rand() {
  seedRand = (seedRand * 16807) % MODULUS;
  return (seedRand - 1) / (MODULUS - 1);
}

const GRID = 256;

// w x h smooth value noise in 0..1 (row-major, single precision): `octaves`
// layers over one seeded 256 x 256 grid, each with half the scale and half
// the weight of the one before. `at` ({x0, y0, dx, dy, cols, rows}) samples
// the same noise at cols x rows points instead, from (x0, y0) dx and dy
// apart: a part of the w x h raster, or a coarser look at it.
export function valueNoise(w, h, scale, octaves, seed, at = { x0: 0, y0: 0, dx: 1, dy: 1, cols: w, rows: h }) {
  setSeed(seed * 9301 + 49297 || 1);
  const grid = new Float64Array(GRID * GRID);
  for (let i = 0; i < grid.length; i++) grid[i] = rand();
  const { x0: ax, y0: ay, dx, dy, cols, rows } = at;
  const out = new Float32Array(cols * rows);
  const g = (a, b) => grid[(b & 255) * GRID + (a & 255)];
  const S = (t) => t * t * (3 - 2 * t);
  let amp = 1;
  let total = 0;
  let sc = scale;
  for (let o = 0; o < octaves; o++) {
    for (let j = 0; j < rows; j++) {
      const fy = (ay + j * dy) / sc + 17.3 * o;
      const y0 = Math.floor(fy);
      const ty = S(fy - y0);
      for (let i = 0; i < cols; i++) {
        const fx = (ax + i * dx) / sc + 31.7 * o;
        const x0 = Math.floor(fx);
        const tx = S(fx - x0);
        const v = (g(x0, y0) * (1 - tx) + g(x0 + 1, y0) * tx) * (1 - ty) +
          (g(x0, y0 + 1) * (1 - tx) + g(x0 + 1, y0 + 1) * tx) * ty;
        out[j * cols + i] += v * amp;
      }
    }
    total += amp;
    amp /= 2;
    sc = Math.max(1, sc / 2);
  }
  for (let i = 0; i < out.length; i++) out[i] /= total;
  return out;
}

// The clouds at a third of the resolution: an opaque raster of ceil(W/3) x
// ceil(H/3) running from the main to the second colour; with `at` (as
// valueNoise takes it, in pixels of that raster), only those samples.
export function cloudPixels(W, H, { sc, oct, seed }, main, second, at = undefined) {
  const w = Math.ceil(W / 3);
  const h = Math.ceil(H / 3);
  const noise = valueNoise(w, h, sc / 3, oct, seed, at);
  const a = hexRgb(main);
  const b = hexRgb(second);
  const data = new Uint8ClampedArray(noise.length * 4);
  for (let i = 0; i < noise.length; i++) {
    const t = Math.min(1, Math.max(0, (noise[i] - 0.5) * 1.6 + 0.5));
    const o = i * 4;
    data[o] = a[0] + (b[0] - a[0]) * t;
    data[o + 1] = a[1] + (b[1] - a[1]) * t;
    data[o + 2] = a[2] + (b[2] - a[2]) * t;
    data[o + 3] = 255;
  }
  return { data, width: at ? at.cols : w, height: at ? at.rows : h };
}

// Scatters sz x sz grains of the main colour over a copy of the raster.
export function sandPixels(src, { den, sz, seed }, main) {
  const { width: W, height: H } = src;
  const data = new Uint8ClampedArray(src.data);
  const [r, g, b] = hexRgb(main);
  setSeed(seed * 7919);
  const count = Math.floor((W * H) / (sz * sz) * den / 100 * 0.2 + 0.5);
  for (let n = 0; n < count; n++) {
    const x = Math.floor(rand() * W);
    const y = Math.floor(rand() * H);
    for (let yy = y; yy < Math.min(H, y + sz); yy++) {
      for (let xx = x; xx < Math.min(W, x + sz); xx++) {
        const o = (yy * W + xx) * 4;
        data[o] = r;
        data[o + 1] = g;
        data[o + 2] = b;
        data[o + 3] = 255;
      }
    }
  }
  return { data, width: W, height: H };
}

// The sand of a W x H layer as it falls on a part of it: for every pixel of
// the part (sw x sh, showing the layer from (x, y) at kx, ky part pixels per
// layer pixel), the share of it that grains cover, 0..1 (overlaps count once).
// At one part pixel per layer pixel the same grains as sandPixels.
export function sandCover(W, H, { den, sz, seed }, { x, y, kx, ky, sw, sh }) {
  const cover = new Float32Array(sw * sh);
  setSeed(seed * 7919);
  const count = Math.floor((W * H) / (sz * sz) * den / 100 * 0.2 + 0.5);
  for (let n = 0; n < count; n++) {
    const gx = Math.floor(rand() * W);
    const gy = Math.floor(rand() * H);
    const u0 = (gx - x) * kx, u1 = (Math.min(W, gx + sz) - x) * kx;
    const v0 = (gy - y) * ky, v1 = (Math.min(H, gy + sz) - y) * ky;
    if (u1 <= 0 || v1 <= 0 || u0 >= sw || v0 >= sh) continue;
    for (let j = Math.max(0, Math.floor(v0)); j < Math.min(sh, Math.ceil(v1)); j++) {
      const cy = Math.min(j + 1, v1) - Math.max(j, v0);
      for (let i = Math.max(0, Math.floor(u0)); i < Math.min(sw, Math.ceil(u1)); i++) {
        const k = j * sw + i;
        cover[k] = Math.min(1, cover[k] + cy * (Math.min(i + 1, u1) - Math.max(i, u0)));
      }
    }
  }
  return cover;
}

// Lays colour rgb over straight RGBA bytes at each pixel's cover (0..1), as
// drawing it with that opacity would.
export function coverWith(data, cover, [r, g, b]) {
  for (let k = 0, i = 0; k < cover.length; k++, i += 4) {
    const t = cover[k];
    if (!(t > 0)) continue;
    const below = (data[i + 3] / 255) * (1 - t);
    const a = t + below;
    data[i] = (r * t + data[i] * below) / a;
    data[i + 1] = (g * t + data[i + 1] * below) / a;
    data[i + 2] = (b * t + data[i + 2] * below) / a;
    data[i + 3] = a * 255;
  }
  return data;
}

// Grain added to every pixel that is not empty; `random` gives 0..1.
export function addNoise(src, { a, mono }, random = Math.random) {
  const k = a * 2.55;
  const data = new Uint8ClampedArray(src.data);
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 3] === 0) continue;
    if (mono) {
      const n = (random() - 0.5) * k;
      data[i] += n;
      data[i + 1] += n;
      data[i + 2] += n;
    } else {
      data[i] += (random() - 0.5) * k;
      data[i + 1] += (random() - 0.5) * k;
      data[i + 2] += (random() - 0.5) * k;
    }
  }
  return { data, width: src.width, height: src.height };
}

// The focus lines' triangles, each [[x, y], [x, y], [x, y]], pointing out from c.
export function focusTriangles(W, H, c, { n, inner, w, rnd, seed }) {
  setSeed(seed * 104729);
  const R = Math.hypot(W, H);
  const ir = (Math.min(W, H) / 2) * inner / 100;
  const out = [];
  for (let i = 0; i < n; i++) {
    const a = (i / n) * 2 * Math.PI + rand() * 0.05;
    const s = (w * (0.4 + rand())) / R;
    const r0 = ir * (1 + rand() * rnd / 100);
    out.push([
      [c.x + r0 * Math.cos(a), c.y + r0 * Math.sin(a)],
      [c.x + R * Math.cos(a - 30 * s), c.y + R * Math.sin(a - 30 * s)],
      [c.x + R * Math.cos(a + 30 * s), c.y + R * Math.sin(a + 30 * s)],
    ]);
  }
  return out;
}

// The speed lines: {x1, y1, x2, y2, width}, parallel to the angle.
export function speedLines(W, H, { n, a, w, len, seed }) {
  setSeed(seed * 15485863);
  const R = Math.hypot(W, H);
  const rad = (a * Math.PI) / 180;
  const dx = Math.cos(rad);
  const dy = Math.sin(rad);
  const out = [];
  for (let i = 0; i < n; i++) {
    const off = (rand() - 0.5) * R;
    const mid = (rand() - 0.5) * R * 0.6;
    const L = (R * len) / 100 * (0.4 + rand() * 0.6);
    const width = w * (0.3 + rand());
    const cx = W / 2 - dy * off + dx * mid;
    const cy = H / 2 + dx * off + dy * mid;
    out.push({ x1: cx - (dx * L) / 2, y1: cy - (dy * L) / 2, x2: cx + (dx * L) / 2, y2: cy + (dy * L) / 2, width });
  }
  return out;
}

// The burst's spikes as triangles around c (inward when the outer radius comes out smaller).
export function burstTriangles(W, H, c, { n, inner, outer, w, seed }) {
  setSeed(seed * 7727);
  const M = Math.min(W, H) / 2;
  const out = [];
  for (let i = 0; i < n; i++) {
    const a = rand() * 2 * Math.PI;
    const r0 = (M * inner) / 100 * (0.8 + rand() * 0.4);
    const r1 = (M * outer) / 100 * (0.6 + rand() * 0.6);
    const s = (w * (0.5 + rand())) / r0;
    out.push([
      [c.x + r0 * Math.cos(a - s), c.y + r0 * Math.sin(a - s)],
      [c.x + r1 * Math.cos(a), c.y + r1 * Math.sin(a)],
      [c.x + r0 * Math.cos(a + s), c.y + r0 * Math.sin(a + s)],
    ]);
  }
  return out;
}

// Centres of rows `dy` apart, every other row shifted by half a step:
// [x, y] pairs covering W x H with a margin of z.
function staggered(W, H, z, dy) {
  const out = [];
  for (let r = 0, y = 0; y < H + z; r++, y = r * dy) {
    for (let x = (r % 2) * z / 2; x < W + z; x += z) out.push([x, y]);
  }
  return out;
}

// The pattern's shapes for a W x H raster with size z: {fill, shapes}, each
// shape {line: [x1, y1, x2, y2]}, {rect: [x, y, w, h]}, {circle: [x, y, r]},
// {arc: [x, y, r]} (the upper half, bulging up) or {poly: [[x, y], ...]} (closed).
export function patternShapes(W, H, type, z) {
  const shapes = [];
  if (type === 'stripes') {
    for (let i = -H; i < W; i += z) shapes.push({ line: [i, 0, i + H, H] });
    return { fill: false, shapes };
  }
  if (type === 'checks') {
    for (let row = 0, y = 0; y < H; row++, y = row * z) {
      for (let x = (row % 2) * z; x < W; x += 2 * z) shapes.push({ rect: [x, y, z, z] });
    }
    return { fill: true, shapes };
  }
  if (type === 'dots') {
    for (const [x, y] of staggered(W, H, z, z)) shapes.push({ circle: [x, y, z / 5] });
    return { fill: true, shapes };
  }
  if (type === 'waves' || type === 'scales') {
    const ks = type === 'waves' ? [1, 0.7, 0.4] : [1];
    for (const [x, y] of staggered(W, H, z, z / 2)) for (const k of ks) shapes.push({ arc: [x, y, (z / 2) * k] });
    return { fill: false, shapes };
  }
  if (type === 'diamonds') {
    for (let y = 0; y < H + z; y += z) {
      for (let x = 0; x < W + z; x += z) {
        shapes.push({ poly: [[x, y - z / 2], [x + z / 2, y], [x, y + z / 2], [x - z / 2, y]] });
      }
    }
    return { fill: false, shapes };
  }
  // hemp-leaf stars: six spokes, each with a second line to its tip
  for (const [x, y] of staggered(W, H, z, 0.866 * z)) {
    for (let k = 0; k < 6; k++) {
      const a = (k * Math.PI) / 3;
      const tip = [x + Math.cos(a) * z / 2, y + Math.sin(a) * z / 2];
      shapes.push({ line: [x, y, tip[0], tip[1]] });
      const fx = x + Math.cos(a) * z / 4 + Math.cos(a + Math.PI / 2) * z / 8;
      const fy = y + Math.sin(a) * z / 4 + Math.sin(a + Math.PI / 2) * z / 8;
      shapes.push({ line: [fx, fy, tip[0], tip[1]] });
    }
  }
  return { fill: false, shapes };
}

// The box {x0, y0, x1, y1} a pattern shape may paint, drawn `lw` wide.
export function shapeBox(s, lw) {
  const m = lw / 2 + 1;
  if (s.rect) return { x0: s.rect[0], y0: s.rect[1], x1: s.rect[0] + s.rect[2], y1: s.rect[1] + s.rect[3] };
  if (s.circle) {
    const [x, y, r] = s.circle;
    return { x0: x - r, y0: y - r, x1: x + r, y1: y + r };
  }
  if (s.arc) {
    const [x, y, r] = s.arc;
    return { x0: x - r - m, y0: y - r - m, x1: x + r + m, y1: y + m };
  }
  const pts = s.line ? [[s.line[0], s.line[1]], [s.line[2], s.line[3]]] : s.poly;
  const xs = pts.map((p) => p[0]);
  const ys = pts.map((p) => p[1]);
  return { x0: Math.min(...xs) - m, y0: Math.min(...ys) - m, x1: Math.max(...xs) + m, y1: Math.max(...ys) + m };
}
