// Filter previews in headless Chromium against the real host: Gaussian Blur,
// Motion Blur and Lens Blur at their defaults on an A4 layer (2480 x 3508)
// holding a painting with soft alpha, each computed as the preview computes
// it (the whole filter on the whole layer). Goal: every preview under 300 ms.
// Run: make build && node bench/filters-page.bench.js
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const RUNS = Number(process.env.BENCH_RUNS) || 3;

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url);
  await page.evaluate(() => window.__ombrel.project.newDoc('Bench', 2480, 3508, 'transparent'));
  const r = await page.evaluate(async (RUNS) => {
    const o = window.__ombrel;
    const { FILTERS } = await import('./js/features/filters/run.js');
    const { defaultValues } = await import('./js/features/filters/table.js');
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
    const out = {};
    for (const id of ['gblur', 'mblur', 'lblur']) {
      const ms = [];
      for (let i = 0; i < RUNS; i++) {
        const t0 = performance.now();
        const res = FILTERS[id].run(c, defaultValues(id), env);
        res.getContext('2d').getImageData(0, 0, 1, 1); // wait for the drawing to finish
        ms.push(performance.now() - t0);
      }
      out[id] = [...ms].sort((a, b) => a - b)[ms.length >> 1];
    }
    return out;
  }, RUNS);
  for (const [id, ms] of Object.entries(r)) goal(`${id} preview on 2480 x 3508, median`, ms, 300, ' ms');
} finally {
  await browser.close();
  await host.stop();
}
