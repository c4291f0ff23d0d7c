// floodMask against the npm package q-floodfill on the same 4096 x 4096 pixels, in one run.
// Run: node bench/flood-fill.bench.js   (prints medians and the ratio ours / reference)
import { floodMaskData } from '../public/js/paint/flood-fill.js';
import { growMask } from '../public/js/paint/masks.js';
import { median } from './bench-stats.js';

// The package's bundle expects a browser global named window.
globalThis.window ??= globalThis;
const qff = await import('q-floodfill');
const FloodFill = qff.default.default ?? qff.default;

const N = 4096;
const RUNS = Number(process.env.BENCH_RUNS) || 5;

// A blank white picture (the full-canvas fill).
function blank() {
  return new Uint8ClampedArray(N * N * 4).fill(255);
}

// A maze-like picture: a serpentine corridor three pixels tall running across the whole
// canvas, with teeth every six pixels that make pockets, so the fill goes through millions
// of short runs in both directions.
function maze() {
  const d = blank();
  const px = new Uint32Array(d.buffer);
  const wall = 0xff000000;
  for (let y = 0; y < N; y++) {
    const row = y * N;
    if (y % 4 === 0) {
      const gapLeft = (y / 4) % 2 === 1;
      for (let x = 0; x < N; x++) if (gapLeft ? x > 1 : x < N - 2) px[row + x] = wall;
    } else if (y % 4 !== 1) {
      for (let x = 3; x < N - 3; x += 6) px[row + x] = wall;
    }
  }
  return d;
}

// Times fn on a fresh copy of the pixels RUNS times; returns the median in ms and the last result.
function time(pixels, fn) {
  const ms = [];
  let out;
  for (let i = 0; i < RUNS; i++) {
    const copy = Uint8ClampedArray.from(pixels);
    const t0 = performance.now();
    out = fn(copy);
    ms.push(performance.now() - t0);
  }
  return { ms: median(ms), out };
}

// q-floodfill paints in place; the fill colour differs from every seed colour used here.
function reference(data, x, y, tol255) {
  const ff = new FloodFill({ data, width: N, height: N });
  ff.fill('#ff0000', x, y, tol255);
  return data;
}

// Pixels painted by the reference (red) as a count, to check both fills cover the same area.
function countRed(data) {
  let n = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] === 255 && data[i + 1] === 0 && data[i + 3] === 255) n++;
  return n;
}

const cases = [
  { name: 'full canvas', pixels: blank(), x: 10, y: 10 },
  { name: 'maze region', pixels: maze(), x: 1, y: 1 },
];
console.log(`floodMask vs q-floodfill, ${N} x ${N}, median of ${RUNS} runs`);
for (const c of cases) {
  const ours = time(c.pixels, (d) => floodMaskData(d, N, N, c.x, c.y, 20));
  const ref = time(c.pixels, (d) => reference(d, c.x, c.y, 51));
  const filled = ours.out.reduce((s, v) => s + v, 0);
  const refFilled = countRed(ref.out);
  const same = filled === refFilled ? 'same area' : `AREA DIFFERS (${refFilled})`;
  console.log(`  ${c.name.padEnd(12)} ours ${ours.ms.toFixed(1).padStart(7)} ms   q-floodfill ${ref.ms.toFixed(1).padStart(7)} ms   ratio ${(ours.ms / ref.ms).toFixed(3)}   ${filled} px, ${same}`);
}

// The bucket's pure part of a full click: mask plus one growth pass.
const full = blank();
const click = time(full, (d) => growMask(floodMaskData(d, N, N, 0, 0, 20), N, N, 1));
console.log(`  mask + 1 growth pass (bucket core), full canvas: ${click.ms.toFixed(1)} ms`);
