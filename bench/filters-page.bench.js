// Filter previews in headless Chromium against the real host: Gaussian Blur,
// Motion Blur and Lens Blur at their defaults on an A4 layer (2480 x 3508)
// holding a painting with soft alpha. Each preview is computed as the filter
// dialog computes it (the visible part of the layer at the screen's
// resolution), with the whole layer fitted in the window and at 100 %
// (the copy of the layer a dialog takes when it opens is timed apart); for
// comparison the whole filter on the whole layer (what a preview used to
// compute, and what OK applies, then in slices behind a progress message).
// Goal: every preview under 300 ms.
// Run: make build && node bench/filters-page.bench.js
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const RUNS = Number(process.env.BENCH_RUNS) || 3;
const IDS = (process.env.BENCH_FILTERS || 'gblur,mblur,lblur').split(',');

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { modules: true });
  await page.evaluate(() => window.__ombrel.project.newDoc('Bench', 2480, 3508, 'transparent'));
  const r = await page.evaluate(async ({ RUNS, IDS }) => {
    const o = window.__ombrel;
    const { FILTERS, previewFilter } = await import('./js/features/filters/run.js');
    const { defaultValues } = await import('./js/features/filters/table.js');
    const { planNow } = await import('./js/ui/filter-dialog.js');
    const { fitView, setZoom } = await import('./js/core/view.js');
    const { copyCanvas } = await import('./js/core/canvas.js');
    const c = o.documentOps.cv(o.documentOps.active());
    const ctx = c.getContext('2d');
    let seed = 42;
    const rand = () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 4294967296);
    for (let k = 0; k < 400; k++) {
      ctx.fillStyle = `rgba(${rand() * 255 | 0}, ${rand() * 255 | 0}, ${rand() * 255 | 0}, ${0.3 + rand() * 0.7})`;
      ctx.beginPath();
      ctx.arc(rand() * 2480, rand() * 3508, 10 + rand() * 200, 0, Math.PI * 2);
      ctx.fill();
    }
    const env = { color: '#000000', bgColor: '#ffffff', center: { x: 1240, y: 1754 } };
    // the median time of fn, which returns a canvas or {image}
    const time = (fn) => {
      const ms = [];
      for (let i = 0; i < RUNS; i++) {
        const t0 = performance.now();
        const res = fn();
        (res.image || res).getContext('2d').getImageData(0, 0, 1, 1); // wait for the drawing to finish
        ms.push(performance.now() - t0);
      }
      return [...ms].sort((a, b) => a - b)[ms.length >> 1];
    };
    // a dialog copies the layer once when it opens; each preview (here the
    // first, which also scales down the part it works on) reads that copy
    const source = copyCanvas(c);
    const open = time(() => copyCanvas(c));
    const preview = (id) => {
      const def = FILTERS[id];
      const v = defaultValues(id);
      const plan = planNow(def, v, c.width, c.height);
      const ms = time(() => previewFilter(def, source, v, env, plan, {}));
      return { ms, scale: plan.scale, w: plan.outer.w, h: plan.outer.h };
    };
    const out = {};
    for (const id of IDS) {
      fitView();
      const fit = preview(id);
      setZoom(1);
      const full = preview(id);
      const whole = time(() => FILTERS[id].run(copyCanvas(c), defaultValues(id), env));
      out[id] = { fit, full, whole };
    }
    return { open, out };
  }, { RUNS, IDS });
  console.log(`copy of the layer when a dialog opens: ${r.open.toFixed(0)} ms`);
  for (const [id, m] of Object.entries(r.out)) {
    console.log(`${id}: whole layer ${m.whole.toFixed(0)} ms; preview fitted (${m.fit.w} x ${m.fit.h} at ${(m.fit.scale * 100).toFixed(0)} %) ` +
      `${m.fit.ms.toFixed(0)} ms; preview at 100 % (${m.full.w} x ${m.full.h}) ${m.full.ms.toFixed(0)} ms`);
    goal(`${id} preview on 2480 x 3508 fitted in the window, median`, m.fit.ms, 300, ' ms');
    goal(`${id} preview on 2480 x 3508 at 100 %, median`, m.full.ms, 300, ' ms');
  }
} finally {
  await browser.close();
  await host.stop();
}
