// Time-lapse recording in headless Chromium against the real host: 900
// captures while an A4 painting (2480 x 3508, white paper) is painted, one
// stroke per change. Prints the bytes the recording holds, the page's JS heap
// before and after, and the capture time split into the snapshot (the
// layers composited at snapshot size, read back) and its encoding into a GIF frame block.
// Goals: the recording under 200 MB; encoding a 720-pixel snapshot under 30 ms.
// Run: make build && node bench/timelapse-page.bench.js   (env BENCH_CHANGES changes the count)
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const CHANGES = Number(process.env.BENCH_CHANGES) || 900;

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { modules: true });
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;
  await page.evaluate(() => window.__ombrel.project.newDoc('Bench', 2480, 3508, '#ffffff'));
  await cdp.send('HeapProfiler.collectGarbage');
  const heapBefore = await heap();
  const r = await page.evaluate(async (CHANGES) => {
    const o = window.__ombrel;
    const { timelapse, state } = o.state;
    const rec = await import('./js/features/timelapse-record.js');
    const tl = await import('./js/features/timelapse.js');
    const ctx = o.documentOps.cv(o.documentOps.active()).getContext('2d');
    let seed = 42;
    const rand = () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 4294967296);
    const snapMs = [];
    const encodeMs = [];
    const totalMs = [];
    const { width: sw, height: sh } = rec.snapshotSize(state.doc.width, state.doc.height);
    for (let n = 0; n < CHANGES; n++) {
      // one stroke: a row of soft dabs in one colour
      ctx.fillStyle = `rgba(${rand() * 255 | 0}, ${rand() * 255 | 0}, ${rand() * 255 | 0}, 0.8)`;
      let x = rand() * 2480;
      let y = rand() * 3508;
      const r0 = 8 + rand() * 60;
      for (let k = 0; k < 40; k++) {
        x += (rand() - 0.5) * r0;
        y += (rand() - 0.5) * r0;
        ctx.beginPath();
        ctx.arc(x, y, r0, 0, Math.PI * 2);
        ctx.fill();
      }
      // the capture as the after-change hook runs it, and its two halves
      timelapse.on = true;
      let t0 = performance.now();
      tl.captureTimelapse();
      totalMs.push(performance.now() - t0);
      t0 = performance.now();
      const snap = tl.timelapseSnapshot();
      snapMs.push(performance.now() - t0);
      t0 = performance.now();
      rec.addSnapshot({ frames: [] }, snap);
      encodeMs.push(performance.now() - t0);
    }
    timelapse.on = false;
    const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
    return {
      frames: timelapse.frames.length, size: [sw, sh], bytes: rec.recordingBytes(timelapse),
      total: median(totalMs), snap: median(snapMs), encode: median(encodeMs), slowest: Math.max(...encodeMs),
    };
  }, CHANGES);
  await cdp.send('HeapProfiler.collectGarbage');
  const heapAfter = await heap();
  console.log(`${r.frames} captures of an A4 painting as ${r.size[0]} x ${r.size[1]} snapshots`);
  console.log(`recording holds ${(r.bytes / 1e6).toFixed(1)} MB of frame blocks (raw snapshots: ${(r.frames * r.size[0] * r.size[1] * 4 / 1e6).toFixed(0)} MB)`);
  goal('time-lapse recording held in the page', r.bytes / 1e6, 200, ' MB');
  console.log(`JS heap ${(heapBefore / 1e6).toFixed(1)} MB before, ${(heapAfter / 1e6).toFixed(1)} MB after`);
  console.log(`capture: median ${r.total.toFixed(1)} ms in all; snapshot ${r.snap.toFixed(1)} ms, encoding ${r.encode.toFixed(1)} ms (slowest ${r.slowest.toFixed(1)} ms)`);
  goal('time-lapse snapshot encoding, median', r.encode, 30, ' ms');
} finally {
  await browser.close();
  await host.stop();
}
