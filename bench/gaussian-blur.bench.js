// The layer blur against the npm package stackblur-canvas on the same 2048 x
// 2048 pixels at radius 20, and how close each comes to a true Gaussian.
// Run: node bench/gaussian-blur.bench.js   (medians, the ratio ours / reference, errors)
import { blurRGBA, gaussianKernel } from '../public/js/features/filters/gaussian.js';
import { median, rng, goal } from './bench-stats.js';

let stackblur;
try {
  stackblur = await import('stackblur-canvas');
} catch {
  console.log('stackblur-canvas is not installed: run scripts/setup');
  process.exit(1);
}

const N = 2048;
const RADIUS = 20;
const RUNS = Number(process.env.BENCH_RUNS) || 7;

// Opaque blocks of random colour with a little noise: hard edges everywhere.
function picture(n) {
  const r = rng(7);
  const d = new Uint8ClampedArray(n * n * 4);
  const block = [];
  for (let i = 0; i < 64 * 64; i++) block.push([r() * 255, r() * 255, r() * 255]);
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) {
      const c = block[((y >> 5) % 64) * 64 + ((x >> 5) % 64)];
      const i = (y * n + x) * 4;
      d[i] = c[0] + r() * 8;
      d[i + 1] = c[1] + r() * 8;
      d[i + 2] = c[2] + r() * 8;
      d[i + 3] = 255;
    }
  }
  return d;
}

// The median processor times of a and b in ms (steadier than the clock on a
// shared machine), run by turns after two untimed runs of each: the first
// runs of a process pay for fresh memory and compiling, so whichever ran
// first would carry them.
function timeBoth(a, b) {
  const cpu = (fn) => {
    const t0 = process.cpuUsage();
    fn();
    const t = process.cpuUsage(t0);
    return (t.user + t.system) / 1000;
  };
  for (let i = 0; i < 2; i++) {
    a();
    b();
  }
  const ta = [];
  const tb = [];
  for (let i = 0; i < RUNS; i++) {
    ta.push(cpu(a));
    tb.push(cpu(b));
  }
  return [median(ta), median(tb)];
}

// The separable blur with the exact kernel of deviation sigma, on opaque
// pixels (edge handling does not matter: only the middle is compared).
function exact(src, n, sigma) {
  const k = gaussianKernel(sigma);
  const r = (k.length - 1) / 2;
  const tmp = new Float64Array(src.length);
  const out = new Float64Array(src.length);
  const at = (v) => Math.min(n - 1, Math.max(0, v));
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) {
      for (let c = 0; c < 3; c++) {
        let s = 0;
        for (let j = -r; j <= r; j++) s += src[(y * n + at(x + j)) * 4 + c] * k[j + r];
        tmp[(y * n + x) * 4 + c] = s;
      }
    }
  }
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) {
      for (let c = 0; c < 3; c++) {
        let s = 0;
        for (let j = -r; j <= r; j++) s += tmp[(at(y + j) * n + x) * 4 + c] * k[j + r];
        out[(y * n + x) * 4 + c] = s;
      }
    }
  }
  return out;
}

// The largest and the mean difference from the true Gaussian in the middle
// of the picture, away from the border by `margin`.
function error(got, want, n, margin) {
  let max = 0;
  let sum = 0;
  let count = 0;
  for (let y = margin; y < n - margin; y++) {
    for (let x = margin; x < n - margin; x++) {
      for (let c = 0; c < 3; c++) {
        const i = (y * n + x) * 4 + c;
        const e = Math.abs(got[i] - want[i]);
        max = Math.max(max, e);
        sum += e;
        count++;
      }
    }
  }
  return { max, mean: sum / count };
}

// Stack blur weighs offsets by radius + 1 - |i|: the deviation of that tent.
function tentSigma(r) {
  let w = 0;
  let v = 0;
  for (let i = -r; i <= r; i++) {
    w += r + 1 - Math.abs(i);
    v += i * i * (r + 1 - Math.abs(i));
  }
  return Math.sqrt(v / w);
}

const src = picture(N);
const [ours, theirs] = timeBoth(
  () => blurRGBA(src, N, N, RADIUS),
  () => stackblur.imageDataRGBA({ data: Uint8ClampedArray.from(src), width: N, height: N }, 0, 0, N, N, RADIUS));
console.log(`blur ${N} x ${N} at radius ${RADIUS}, processor time: ours ${ours.toFixed(1)} ms, stackblur-canvas ${theirs.toFixed(1)} ms, ratio ${(ours / theirs).toFixed(2)}`);

// Closeness on a smaller picture, each blur against the true Gaussian of its own deviation.
const n = 384;
const small = picture(n);
const margin = 100;
const mine = error(blurRGBA(small, n, n, RADIUS), exact(small, n, RADIUS), n, margin);
const ref = stackblur.imageDataRGBA({ data: Uint8ClampedArray.from(small), width: n, height: n }, 0, 0, n, n, RADIUS).data;
const refSigma = tentSigma(RADIUS);
const other = error(ref, exact(small, n, refSigma), n, margin);
console.log(`distance from a true Gaussian (levels): ours max ${mine.max.toFixed(2)} mean ${mine.mean.toFixed(3)}; ` +
  `stackblur-canvas (deviation ${refSigma.toFixed(2)}) max ${other.max.toFixed(2)} mean ${other.mean.toFixed(3)}`);
goal('blur time ours / stackblur-canvas', ours / theirs, 1);
goal('mean distance from a true Gaussian, ours / stackblur-canvas', mine.mean / other.mean, 1);
