// History memory: 100 brush-sized edits (a 60-pixel dab each) on a 4000 x 4000
// layer, kept as tile-diff pixel entries, against whole-canvas copies
// (two 64 MB copies per entry). Also times the diff of one whole layer.
// Run: node bench/history-memory.bench.js   (goal: under 1 % of the baseline)
import { diffTiles, applyTiles } from '../public/js/core/tiles.js';
import { pushEntry, stackBytes, entryBytes } from '../public/js/core/hist-stack.js';
import { median, rng, goal } from './bench-stats.js';

const W = 4000;
const H = 4000;
const EDITS = Number(process.env.BENCH_EDITS) || 100;
const DAB = 60;

// Paints a soft round dab of diameter DAB centred at (cx, cy) into an RGBA raster.
function dab(px, cx, cy, rgb) {
  const r = DAB / 2;
  for (let y = Math.max(0, Math.floor(cy - r)); y < Math.min(H, Math.ceil(cy + r)); y++) {
    for (let x = Math.max(0, Math.floor(cx - r)); x < Math.min(W, Math.ceil(cx + r)); x++) {
      const d = Math.hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d > r) continue;
      const a = Math.min(1, (r - d) / 2); // soft rim, as an anti-aliased brush gives
      const i = (y * W + x) * 4;
      const da = px[i + 3] / 255;
      const oa = a + da * (1 - a);
      for (let c = 0; c < 3; c++) px[i + c] = (rgb[c] * a + px[i + c] * da * (1 - a)) / (oa || 1);
      px[i + 3] = oa * 255;
    }
  }
}

const layer = new Uint8ClampedArray(W * H * 4);
const hist = { undo: [], redo: [] };
const rand = rng(7);
const diffMs = [];
for (let n = 0; n < EDITS; n++) {
  const before = layer.slice(); // the copy pxOp reads before the edit
  dab(layer, 30 + rand() * (W - 60), 30 + rand() * (H - 60), [rand() * 255, rand() * 255, rand() * 255]);
  const t0 = performance.now();
  const tiles = diffTiles(before, layer, W, H);
  diffMs.push(performance.now() - t0);
  const e = { t: 'px', id: 1, bw: W, bh: H, aw: W, ah: H, tiles, whole: null };
  e.bytes = entryBytes(e);
  pushEntry(hist, e, 200);
}

// Undo everything and check the layer is blank again (the entries are complete).
for (let i = hist.undo.length - 1; i >= 0; i--) applyTiles(layer, W, hist.undo[i].tiles, 'before');
const blank = layer.every((v) => v === 0);

const kept = stackBytes(hist);
const baseline = EDITS * 2 * W * H * 4;
const mb = (n) => (n / 1048576).toFixed(2);
console.log(`history memory: ${EDITS} dabs of ${DAB} px on ${W} x ${H}`);
console.log(`  tile entries keep   ${mb(kept)} MB (${(kept / EDITS / 1024).toFixed(1)} KB per entry)`);
console.log(`  whole copies keep   ${mb(baseline)} MB (${mb(2 * W * H * 4)} MB per entry)`);
console.log(`  ratio               ${((kept / baseline) * 100).toFixed(3)} %`);
console.log(`  diff of the whole layer: median ${median(diffMs).toFixed(1)} ms per edit`);
console.log(`  undo of all entries restores the blank layer: ${blank ? 'yes' : 'NO'}`);
goal('history memory of tile entries / whole copies', (kept / baseline) * 100, 1, ' %');
if (!blank) process.exitCode = 1;
