// Document core in headless Chromium against the real host:
//  - compositing: render() of a 2480 x 3508 document with 10 visible layers
//    (mixed blend modes, one clipping group): median ms per composite;
//  - project file: serialize and loadDocData of that document: ms and bytes;
//  - history: 100 pixel edits of a 60 px dab on a 4000 x 4000 layer through
//    the real pxOp, bytes kept against whole copies, ms per edit.
// Run: make build && node bench/doc-core.bench.js   (OMBREL_BIN picks the host)
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';

const RUNS = Number(process.env.BENCH_RUNS) || 15;
const EDITS = Number(process.env.BENCH_EDITS) || 100;

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { modules: true });
  page.setDefaultTimeout(600000);

  const comp = await page.evaluate(async (RUNS) => {
    const { project: P, documentOps: D, render: R, state: S } = window.__ombrel;
    const W = 2480, H = 3508;
    const BLENDS = ['source-over', 'multiply', 'screen', 'overlay', 'source-over', 'soft-light', 'color', 'darken', 'hard-light', 'source-over'];
    const doc = P.newDoc('Bench', W, H, '#ffffff');
    doc.layers.length = 1;
    for (let i = 0; i < 9; i++) {
      const l = D.makeLayer(`Layer ${i + 2}`, { blend: BLENDS[i], opacity: 0.6 + (i % 3) * 0.2, clip: i === 5 || i === 6 });
      const ctx = D.cv(l).getContext('2d');
      const g = ctx.createLinearGradient(0, 0, W, H);
      g.addColorStop(0, `hsla(${i * 40}, 80%, 55%, 0.2)`);
      g.addColorStop(1, `hsla(${i * 40 + 90}, 70%, 45%, 0.9)`);
      ctx.fillStyle = g;
      ctx.fillRect(0, (i * H) / 20, W, H / 2);
      for (let k = 0; k < 60; k++) {
        ctx.fillStyle = `hsla(${(i * 40 + k * 7) % 360}, 70%, 50%, 0.5)`;
        ctx.beginPath();
        ctx.arc((k * 997) % W, (k * 1409 + i * 311) % H, 40 + (k % 5) * 30, 0, Math.PI * 2);
        ctx.fill();
      }
      doc.layers.push(l);
    }
    doc.active = 4;
    const view = S.work.view.getContext('2d');
    const ms = [];
    for (let r = 0; r < RUNS; r++) {
      const t0 = performance.now();
      R.render();
      view.getImageData(0, 0, 1, 1); // waits until the composite is really drawn
      ms.push(performance.now() - t0);
    }
    ms.sort((a, b) => a - b);
    const t1 = performance.now();
    const text = P.serialize();
    const serializeMs = performance.now() - t1;
    const data = JSON.parse(text);
    const t2 = performance.now();
    await P.loadDocData(data, 'Bench', 'Bench');
    const loadMs = performance.now() - t2;
    return { median: ms[ms.length >> 1], min: ms[0], serializeMs, loadMs, bytes: text.length };
  }, RUNS);

  const histBench = await page.evaluate(async (EDITS) => {
    const { project: P, documentOps: D, history: H, state: S } = window.__ombrel;
    const { stackBytes } = await import('/js/core/hist-stack.js');
    const W = 4000, Hh = 4000;
    const run = (hinted) => {
      P.newDoc('History', W, Hh, 'transparent');
      S.prefs.undoMax = 200;
      const layer = D.active();
      const ms = [];
      let seed = 7;
      const rand = () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 4294967296);
      for (let n = 0; n < EDITS; n++) {
        const x = 30 + rand() * (W - 60), y = 30 + rand() * (Hh - 60);
        const t0 = performance.now();
        H.pxOp(layer, (ctx) => {
          ctx.fillStyle = `hsl(${n * 37}, 70%, 50%)`;
          ctx.beginPath(); ctx.arc(x, y, 30, 0, Math.PI * 2); ctx.fill();
        }, hinted ? { x: x - 31, y: y - 31, w: 62, h: 62 } : null);
        ms.push(performance.now() - t0);
      }
      ms.sort((a, b) => a - b);
      return { bytes: stackBytes(S.hist), entries: S.hist.undo.length, median: ms[ms.length >> 1] };
    };
    return { whole: run(false), hinted: run(true), baseline: EDITS * 2 * W * Hh * 4 };
  }, EDITS);

  const mb = (n) => (n / 1048576).toFixed(2);
  console.log('compositing: 2480 x 3508, 10 visible layers, mixed blends, one clipping group');
  console.log(`  render(): median ${comp.median.toFixed(1)} ms per composite (best ${comp.min.toFixed(1)} ms, ${RUNS} runs)`);
  console.log('project file of that document:');
  console.log(`  serialize: ${comp.serializeMs.toFixed(0)} ms, ${mb(comp.bytes)} MB of text`);
  console.log(`  loadDocData: ${comp.loadMs.toFixed(0)} ms`);
  console.log(`history through pxOp: ${EDITS} dabs of 60 px on 4000 x 4000`);
  for (const [what, r] of [['whole-layer compare', histBench.whole], ['with the dab rectangle', histBench.hinted]]) {
    console.log(`  ${what}: keeps ${mb(r.bytes)} MB in ${r.entries} entries = ${((r.bytes / histBench.baseline) * 100).toFixed(3)} % of whole copies (${mb(histBench.baseline)} MB); median ${r.median.toFixed(1)} ms per edit`);
  }
} finally {
  await browser.close();
  await host.stop();
}
