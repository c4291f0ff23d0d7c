// Time-lapse recording: 900 snapshots of an A4 painting (2480 x 3508, so
// 509 x 720 snapshots over white) taken while it is painted, one brush stroke
// per change. Measures the bytes the recording holds against the raw RGBA
// snapshots it replaces, and the time of one capture (quantize + LZW).
// Run: node bench/timelapse-memory.bench.js   (goals: under 200 MB, under 30 ms a capture)
import { addSnapshot, snapshotSize, recordingBytes, timelapseGIF } from '../public/js/features/timelapse-record.js';
import { median, rng, goal } from './bench-stats.js';

const { width: W, height: H } = snapshotSize(2480, 3508);
const CHANGES = Number(process.env.BENCH_CHANGES) || 900;

// One soft stroke of round dabs along a wavy path, in one colour with some
// pressure variation, composited over the picture (opaque, over white).
function stroke(px, rand) {
  const rgb = [rand() * 255, rand() * 255, rand() * 255];
  const r0 = 2 + rand() * 14;
  let x = rand() * W;
  let y = rand() * H;
  let dir = rand() * Math.PI * 2;
  const len = 20 + rand() * 60;
  for (let i = 0; i < len; i++) {
    dir += (rand() - 0.5) * 0.4;
    x += Math.cos(dir) * r0 * 0.5;
    y += Math.sin(dir) * r0 * 0.5;
    const r = r0 * (0.6 + 0.4 * Math.sin(i / 6));
    for (let yy = Math.max(0, Math.floor(y - r)); yy < Math.min(H, Math.ceil(y + r)); yy++) {
      for (let xx = Math.max(0, Math.floor(x - r)); xx < Math.min(W, Math.ceil(x + r)); xx++) {
        const d = Math.hypot(xx + 0.5 - x, yy + 0.5 - y);
        if (d > r) continue;
        const a = Math.min(1, (r - d) / 1.5) * 0.8;
        const k = (yy * W + xx) * 4;
        for (let c = 0; c < 3; c++) px[k + c] = px[k + c] * (1 - a) + rgb[c] * a;
      }
    }
  }
}

const px = new Uint8ClampedArray(W * H * 4).fill(255);
const rand = rng(42);
const rec = { on: true, frames: [] };
const captureMs = [];
const heapBefore = process.memoryUsage().arrayBuffers;
for (let n = 0; n < CHANGES; n++) {
  stroke(px, rand);
  const t0 = performance.now();
  addSnapshot(rec, { width: W, height: H, data: px });
  captureMs.push(performance.now() - t0);
}
const held = recordingBytes(rec);
const raw = CHANGES * W * H * 4;
const t0 = performance.now();
const gif = timelapseGIF(rec.frames);
const exportMs = performance.now() - t0;
console.log(`${CHANGES} snapshots of ${W} x ${H}`);
console.log(`recording: ${(held / 1e6).toFixed(1)} MB of frame blocks (array buffers grew ${((process.memoryUsage().arrayBuffers - heapBefore) / 1e6).toFixed(1)} MB)`);
console.log(`raw RGBA snapshots would hold ${(raw / 1e6).toFixed(0)} MB; ratio ${(held / raw).toFixed(3)}`);
console.log(`capture: median ${median(captureMs).toFixed(1)} ms, slowest ${Math.max(...captureMs).toFixed(1)} ms`);
goal('time-lapse recording held', held / 1e6, 200, ' MB');
goal('time-lapse capture, median', median(captureMs), 30, ' ms');
console.log(`export: ${exportMs.toFixed(0)} ms to join ${(gif.length / 1e6).toFixed(1)} MB`);
