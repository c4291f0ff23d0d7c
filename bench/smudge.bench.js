// A smudge drag of 200 stamps at size 300 over an opaque picture, through the pure cell
// arithmetic (read square, stamp, write square back), as the tool does per stamp.
// Run: node bench/smudge.bench.js
import { smudgeMask, premulCells, smudgeCells, squareOrigin } from '../public/js/paint/smudge-core.js';
import { median } from './bench-stats.js';

const W = 2048, H = 1024, SZ = 300, STAMPS = 200;
const RUNS = Number(process.env.BENCH_RUNS) || 5;

// Copies the sz x sz square at (x0, y0) out of (or back into) the picture; outside reads as transparent.
function readSquare(pic, x0, y0, sz, out) {
  out.fill(0);
  for (let y = 0; y < sz; y++) {
    const py = y0 + y;
    if (py < 0 || py >= H) continue;
    const a = Math.max(0, x0), b = Math.min(W, x0 + sz);
    if (b > a) out.set(pic.subarray((py * W + a) * 4, (py * W + b) * 4), (y * sz + a - x0) * 4);
  }
}
function writeSquare(pic, x0, y0, sz, src) {
  for (let y = 0; y < sz; y++) {
    const py = y0 + y;
    if (py < 0 || py >= H) continue;
    const a = Math.max(0, x0), b = Math.min(W, x0 + sz);
    if (b > a) pic.set(src.subarray((y * sz + a - x0) * 4, (y * sz + b - x0) * 4), (py * W + a) * 4);
  }
}

const pic = new Uint8ClampedArray(W * H * 4);
for (let i = 0; i < pic.length; i += 4) { pic[i] = (i >> 4) & 255; pic[i + 1] = 90; pic[i + 2] = 200; pic[i + 3] = 255; }
const mask = smudgeMask(SZ);
const square = new Uint8ClampedArray(SZ * SZ * 4);
const ms = [];
for (let r = 0; r < RUNS; r++) {
  const work = Uint8ClampedArray.from(pic);
  const t0 = performance.now();
  let [x0, y0] = squareOrigin(200, 500, SZ);
  readSquare(work, x0, y0, SZ, square);
  const carry = premulCells(square);
  for (let i = 1; i <= STAMPS; i++) {
    [x0, y0] = squareOrigin(200 + i * 8, 500 + Math.sin(i / 20) * 200, SZ);
    readSquare(work, x0, y0, SZ, square);
    smudgeCells(square, carry, mask, null, 0.7, false);
    writeSquare(work, x0, y0, SZ, square);
  }
  ms.push(performance.now() - t0);
}
const m = median(ms);
console.log(`smudge: ${STAMPS} stamps at size ${SZ}: median ${m.toFixed(1)} ms (${(m / STAMPS).toFixed(2)} ms per stamp, median of ${RUNS} runs)`);
