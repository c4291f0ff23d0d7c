// GIF encoding: encodeGIF of 20 frames of 1024 x 1024 varied pictures against
// the npm package gifenc on the same frames in the same run (gifenc with its
// own quantizer at 256 colours, its palette applied, its encoder).
// Run: node bench/gif-encode.bench.js   (goal: no slower than gifenc)
import gifenc from 'gifenc';
import { encodeGIF } from '../public/js/features/gif.js';
import { median, goal } from './bench-stats.js';

const { GIFEncoder, quantize, applyPalette } = gifenc;
const W = Number(process.env.BENCH_SIZE) || 1024;
const H = W;
const FRAMES = Number(process.env.BENCH_FRAMES) || 20;
const RUNS = Number(process.env.BENCH_RUNS) || 3;

// A painting-like frame: soft gradients, a few hard-edged discs that move
// from frame to frame, a see-through corner and some grain.
function makeFrame(f) {
  const data = new Uint8ClampedArray(W * H * 4);
  let seed = 12345 + f;
  const rand = () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 4294967296);
  const discs = Array.from({ length: 12 }, (_, i) => ({
    x: (i * 97 + f * 23) % W, y: (i * 151 + f * 11) % H, r: 40 + i * 9,
    c: [(i * 70) & 255, (i * 40 + 90) & 255, (i * 25 + 160) & 255],
  }));
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      const g = (rand() - 0.5) * 12;
      let r = 230 - (y / H) * 120 + g;
      let gr = 200 + Math.sin((x + f * 8) / 90) * 40 + g;
      let b = 150 + (x / W) * 100 + g;
      for (const d of discs) {
        if ((x - d.x) ** 2 + (y - d.y) ** 2 < d.r * d.r) [r, gr, b] = d.c;
      }
      data[i] = r; data[i + 1] = gr; data[i + 2] = b;
      data[i + 3] = x < 80 && y < 80 ? 0 : 255;
    }
  }
  return { width: W, height: H, data };
}

// gifenc's whole pipeline for the same frames.
function gifencFile(frames) {
  const enc = GIFEncoder();
  for (const f of frames) {
    const palette = quantize(f.data, 256);
    const index = applyPalette(f.data, palette);
    enc.writeFrame(index, f.width, f.height, { palette, delay: 100 });
  }
  enc.finish();
  return enc.bytes();
}

const frames = Array.from({ length: FRAMES }, (_, f) => makeFrame(f));
const ours = [];
const theirs = [];
let sizes = [0, 0];
for (let run = 0; run < RUNS; run++) {
  let t0 = performance.now();
  const a = encodeGIF(frames, { delay: 10 });
  ours.push((performance.now() - t0) / FRAMES);
  t0 = performance.now();
  const b = gifencFile(frames);
  theirs.push((performance.now() - t0) / FRAMES);
  sizes = [a.length, b.length];
}
const o = median(ours);
const t = median(theirs);
console.log(`${FRAMES} frames of ${W} x ${H}, median of ${RUNS} runs`);
console.log(`encodeGIF: ${o.toFixed(1)} ms per frame, ${(sizes[0] / 1e6).toFixed(2)} MB`);
console.log(`gifenc:    ${t.toFixed(1)} ms per frame, ${(sizes[1] / 1e6).toFixed(2)} MB`);
goal('encodeGIF / gifenc per frame', o / t, 1);
