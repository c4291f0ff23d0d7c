// A full 4096 x 4096 bucket click in headless Chromium against the real host: the fill's
// core (read pixels, floodMask, one growth pass, the area's rectangles, drawing them into the layer)
// and the whole click with its history entry, which is what the artist waits for. Goal: the
// whole click under 250 ms.
// Run: node bench/bucket-click.bench.js   (needs build/ombrel; OMBREL_BIN points elsewhere)
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const N = 4096;
const RUNS = Number(process.env.BENCH_RUNS) || 5;

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { modules: true });
  const r = await page.evaluate(async ({ N, RUNS }) => {
    const { floodMask } = await import('/js/paint/flood-fill.js');
    const { growMask, maskPainter } = await import('/js/paint/masks.js');
    const { floodFill } = await import('/js/paint/tools/bucket.js');
    const o = __ombrel;
    o.project.newDoc('Bench', N, N, 'transparent');
    o.state.state.color = '#ff0000';
    const layer = o.documentOps.active();
    const c = o.documentOps.cv(layer);
    const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
    const parts = { mask: [], grow: [], canvas: [], draw: [], core: [], click: [] };
    let oneEntry = true;
    for (let i = 0; i < RUNS; i++) {
      c.getContext('2d').clearRect(0, 0, N, N);
      const t0 = performance.now();
      const m = floodMask(c, 10, 10, 20);
      const t1 = performance.now();
      const g = growMask(m, N, N, 1);
      const t2 = performance.now();
      const fill = maskPainter(g, N, N, '#ff0000');
      const t3 = performance.now();
      fill.draw(c.getContext('2d'));
      c.getContext('2d').getImageData(0, 0, 1, 1); // wait for the draw to land
      const t4 = performance.now();
      parts.mask.push(t1 - t0); parts.grow.push(t2 - t1); parts.canvas.push(t3 - t2);
      parts.draw.push(t4 - t3); parts.core.push(t4 - t0);
      c.getContext('2d').clearRect(0, 0, N, N);
      const t5 = performance.now();
      floodFill({ x: 10, y: 10 });
      c.getContext('2d').getImageData(0, 0, 1, 1);
      const t6 = performance.now();
      parts.click.push(t6 - t5);
      oneEntry = oneEntry && o.state.hist.undo.length === 1;
      o.state.hist.undo.length = 0;
    }
    const out = {};
    for (const k in parts) out[k] = median(parts[k]);
    out.oneEntry = oneEntry;
    return out;
  }, { N, RUNS });
  console.log(`bucket click on ${N} x ${N} in headless Chromium, median of ${RUNS} runs`);
  console.log(`  floodMask (with reading pixels) ${r.mask.toFixed(1)} ms, growth ${r.grow.toFixed(1)} ms, runs ${r.canvas.toFixed(1)} ms, draw ${r.draw.toFixed(1)} ms`);
  console.log(`  core (mask, growth, draw) ${r.core.toFixed(1)} ms`);
  console.log(`  whole click with its history entry ${r.click.toFixed(1)} ms${r.oneEntry ? '' : ' (NOT one history entry)'}`);
  goal('bucket click on 4096 x 4096 with its history entry', r.oneEntry ? r.click : NaN, 250, ' ms');
} finally {
  await browser.close();
  await host.stop();
}
