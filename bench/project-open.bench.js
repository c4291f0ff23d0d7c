// Opening a stored A4 project of ten layers (the large painting of the
// desktop tests: soft shapes on every layer) from the gallery in headless
// Chromium against the real host: the whole opening until the first frame
// of the opened document is drawn, the longest the page's thread was held
// meanwhile, and when the progress was first shown; beside it, by turns, the
// page's own reading (where no worker can read the file: the text fetched,
// parsed and each layer decoded from its data URL). Medians of 3 runs.
// Goal: the opening under 2 s, the page never held for more than 250 ms.
// Run: make build && node bench/project-open.bench.js
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const PAINTING = fs.readFileSync(path.join(here, '../tests/desktop/lib/big-painting.js'), 'utf8');
const LAYERS = 10;
const RUNS = 3;
const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { viewport: { width: 1400, height: 900 }, modules: true });
  page.setDefaultTimeout(600000);
  const bytes = await page.evaluate(new Function(`return (async () => {
    const paintingName = 'Bench', paintingLayers = ${LAYERS};
    ${PAINTING}
    const file = await project.serializeBlob();
    const res = await fetch('/api/project?name=Bench', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: file });
    if (!res.ok) throw new Error('the project was not stored');
    return file.size;
  })()`));
  const runs = [];
  const own = [];
  for (let i = 0; i < RUNS; i++) {
    for (const onPage of [false, true]) {
      (onPage ? own : runs).push(await page.evaluate(async (onPage) => {
        const { openDoc } = await import('/js/features/workflow.js');
        const { loadDocData } = await import('/js/core/project.js');
        const { api } = await import('/js/core/api.js');
        const { state } = await import('/js/state.js');
        const toast = document.getElementById('toast');
        let progressAt = null;
        const seen = new MutationObserver(() => { if (progressAt === null && /Opening/.test(toast.textContent)) progressAt = performance.now(); });
        seen.observe(toast, { childList: true, characterData: true, subtree: true });
        let last = performance.now(), hold = 0, on = true;
        const tick = () => { const t = performance.now(); hold = Math.max(hold, t - last); last = t; if (on) setTimeout(tick, 0); };
        const t0 = performance.now();
        setTimeout(tick, 0);
        if (onPage) await loadDocData(await api('/api/project?name=Bench'), 'Bench', 'Bench');
        else if (!(await openDoc('Bench'))) throw new Error('the project did not open');
        if (state.doc.layers.length !== 10) throw new Error('the project did not open');
        await new Promise((r) => requestAnimationFrame(() => r()));
        const ms = performance.now() - t0;
        on = false;
        seen.disconnect();
        return { ms, hold, progress: progressAt === null ? null : progressAt - t0 };
      }, onPage));
    }
  }
  const ms = median(runs.map((r) => r.ms));
  const hold = median(runs.map((r) => r.hold));
  const shown = runs.map((r) => (r.progress === null ? 'not shown' : `${r.progress.toFixed(0)} ms`));
  console.log(`Opening a stored A4 (2480 x 3508) project of ${LAYERS} layers, ${(bytes / 1e6).toFixed(1)} MB:`);
  console.log(`  runs ${runs.map((r) => r.ms.toFixed(0)).join(', ')} ms; longest hold of the page ${runs.map((r) => r.hold.toFixed(0)).join(', ')} ms; progress first shown ${shown.join(', ')}`);
  console.log(`  the page's own reading: runs ${own.map((r) => r.ms.toFixed(0)).join(', ')} ms (median ${median(own.map((r) => r.ms)).toFixed(0)}); longest hold ${own.map((r) => r.hold.toFixed(0)).join(', ')} ms`);
  goal('opening the A4 project of ten layers', ms, 2000, ' ms');
  goal('longest hold of the page while it opens', hold, 250, ' ms');
  if (page.errors.length) console.log('page errors:\n' + page.errors.join('\n'));
} finally {
  await browser.close();
  await host.stop();
}
