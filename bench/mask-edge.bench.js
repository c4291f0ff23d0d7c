// maskRuns + maskEdgePixels (the pure halves of maskToSel and maskEdge) on a 4096 x 4096 mask.
// Run: node bench/mask-edge.bench.js
import { maskRuns, maskEdgePixels, growMask } from '../public/js/paint/masks.js';
import { median } from './bench-stats.js';

const N = 4096;
const RUNS = Number(process.env.BENCH_RUNS) || 5;

// Times fn RUNS times; median in ms.
function time(fn) {
  const ms = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    fn();
    ms.push(performance.now() - t0);
  }
  return median(ms);
}

// A full disc of radius 1800 (few runs) and a checker of 7-pixel blobs (many runs).
function disc() {
  const m = new Uint8Array(N * N);
  for (let y = 0; y < N; y++) for (let x = 0; x < N; x++) {
    const dx = x - N / 2, dy = y - N / 2;
    if (dx * dx + dy * dy < 1800 * 1800) m[y * N + x] = 1;
  }
  return m;
}
function blobs() {
  const m = new Uint8Array(N * N);
  for (let y = 0; y < N; y++) for (let x = 0; x < N; x++) if (((x >> 3) + (y >> 3)) % 2 === 0 && x % 8 !== 7) m[y * N + x] = 1;
  return m;
}

console.log(`maskToSel + maskEdge cores, ${N} x ${N}, median of ${RUNS} runs`);
for (const [name, m] of [['disc', disc()], ['blobs', blobs()]]) {
  let runs = 0;
  const tr = time(() => { runs = maskRuns(m, N, N).count; });
  const te = time(() => maskEdgePixels(m, N, N));
  console.log(`  ${name.padEnd(6)} runs ${tr.toFixed(1).padStart(6)} ms (${runs} runs)   edge ${te.toFixed(1).padStart(6)} ms   total ${(tr + te).toFixed(1)} ms`);
}
const one = new Uint8Array(N * N);
one[(N / 2) * N + N / 2] = 1;
console.log(`  growMask by 50 (Grow dialog maximum): ${time(() => growMask(one, N, N, 50)).toFixed(1)} ms`);
