// The desktop window's pen samples on the page side:
//  1. per-sample cost: 2,000 samples of a 200 Hz pen (5 ms apart), each
//     handed to window.ombrelNativePen and then matched by the mouse event
//     at its place, through the real entry point and pointer routing (the
//     page's modules under node, a tool that only takes the points):
//     median and p99 microseconds of the record plus the match;
//  2. added stroke latency: the same 2,000 mouse events of a Pen brush
//     stroke in headless Chromium, handled with a sample before each and
//     without any: the handler time per event (median, p99, mean) and what
//     the samples add. Samples at pressure 1 draw the same stamps as the
//     mouse, so only the samples' own work differs.
// Goals: per-sample median under 20 µs and p99 under 100 µs; at most
// 50 µs added per mouse event of a stroke.
// Run: make build && node bench/native-pen.bench.js
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal, median } from './bench-stats.js';

const SAMPLES = 2000;
const HZ_MS = 5;

function percentile(v, q) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * q))];
}

// Part 1: the page's modules under node with the little of the DOM the routing touches.
async function perSample() {
  globalThis.document = {
    getElementById: (id) => (id === 'viewport'
      ? { getBoundingClientRect: () => ({ left: 0, top: 0, width: 1600, height: 900 }), setPointerCapture() {}, style: {} }
      : null),
    querySelectorAll: () => [],
  };
  globalThis.requestAnimationFrame = () => 0;
  let clock = 0;
  const realNow = performance.now.bind(performance);
  performance.now = () => clock;
  const { state, input } = await import('../public/js/state.js');
  const { TOOLS } = await import('../public/js/paint/tools/index.js');
  const { onPointerDown, onPointerMove, onPointerUp } = await import('../public/js/paint/input.js');
  const { installNativePen, penView } = await import('../public/js/paint/native-pen.js');
  let taken = 0;
  TOOLS.brush = { down: () => ({}), move: () => { taken++; }, up() {} };
  state.doc = { width: 1600, height: 900, layers: [], active: 0 };
  state.tool = 'brush';
  installNativePen();
  const at = (i) => ({ x: 100 + i * 0.7, y: 450 + Math.sin(i / 40) * 300 });
  const ev = (i) => {
    const p = at(i);
    return { pointerId: 1, pointerType: 'mouse', button: 0, clientX: p.x, clientY: p.y, pressure: 0, timeStamp: clock, preventDefault() {} };
  };
  const costs = [];
  onPointerDown(ev(0));
  for (let i = 1; i < SAMPLES; i++) {
    clock += HZ_MS;
    const p = at(i);
    const e = ev(i);
    const t0 = process.hrtime.bigint();
    globalThis.ombrelNativePen({ x: p.x, y: p.y, pressure: 0.6, tiltX: 10, tiltY: -5, eraser: false, time: clock });
    penView(e);
    costs.push(Number(process.hrtime.bigint() - t0) / 1000);
    onPointerMove(e);
  }
  onPointerUp(ev(SAMPLES - 1));
  performance.now = realNow;
  return { costs, taken, kept: input.penSamples.length };
}

// Part 2: one stroke of 2,000 mouse events in the real page, with or without samples.
function strokeRun(page, withSamples) {
  return page.evaluate(async ({ N, withSamples }) => {
    const o = __ombrel;
    const { state, paint, prefs } = o.state;
    o.project.newDoc('Bench', 1600, 1000, 'transparent');
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    state.tool = 'brush';
    paint.brush = { ...paint.brushes.find((b) => b.id === 'pen'), size: 40 };
    prefs.stab = 6;
    const vp = document.getElementById('viewport');
    const r = vp.getBoundingClientRect();
    const at = (i) => ({ x: r.left + 40 + ((r.width - 80) * i) / N, y: r.top + r.height / 2 + Math.sin(i / 60) * r.height * 0.3 });
    const send = (type, i) => {
      const p = at(i);
      if (withSamples) window.ombrelNativePen({ x: p.x, y: p.y, pressure: 1, tiltX: 0, tiltY: 0, eraser: false, time: i * 5 });
      vp.dispatchEvent(new PointerEvent(type, {
        pointerId: 1, pointerType: 'mouse', clientX: p.x, clientY: p.y, button: type === 'pointermove' ? -1 : 0,
        buttons: type === 'pointerup' ? 0 : 1, bubbles: true,
      }));
    };
    const times = [];
    send('pointerdown', 0);
    const start = performance.now();
    for (let i = 1; i < N; i++) {
      const t0 = performance.now();
      send('pointermove', i);
      times.push(performance.now() - t0);
    }
    const total = performance.now() - start;
    send('pointerup', N - 1);
    return { times, total };
  }, { N: SAMPLES, withSamples });
}

const one = await perSample();
const med = median(one.costs);
const p99 = percentile(one.costs, 0.99);
console.log(`Per sample, ${SAMPLES} samples at ${1000 / HZ_MS} Hz with their mouse events (node, page modules): `
  + `median ${med.toFixed(2)} µs, p99 ${p99.toFixed(2)} µs (record + match; ${one.taken} moves reached the tool, ${one.kept} samples kept)`);
goal('native pen sample, median per sample', med, 20, ' µs');
goal('native pen sample, p99 per sample', p99, 100, ' µs');

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { viewport: { width: 1600, height: 1000 } });
  page.setDefaultTimeout(600000);
  const runs = { without: [], with: [] };
  // alternate the two so that load on the machine falls on both alike
  for (let k = 0; k < 3; k++) {
    runs.without.push(await strokeRun(page, false));
    runs.with.push(await strokeRun(page, true));
  }
  const mean = (r) => r.total / (SAMPLES - 1);
  const pick = (list) => [...list].sort((a, b) => mean(a) - mean(b))[1];
  const w0 = pick(runs.without);
  const w1 = pick(runs.with);
  console.log(`Pen brush stroke of ${SAMPLES} mouse events, size 40, 1600 x 1000 (headless Chromium; its clock is coarse, so the mean is the figure to read):`);
  for (const [name, r] of [['without samples', w0], ['with samples', w1]]) {
    console.log(`  ${name.padEnd(16)} per event: mean ${mean(r).toFixed(3)} ms, median ${median(r.times).toFixed(3)} ms, p99 ${percentile(r.times, 0.99).toFixed(3)} ms`);
  }
  const added = mean(w1) - mean(w0);
  console.log(`  added by the samples: ${(added * 1000).toFixed(1)} µs per event (median of 3 runs each)`);
  goal('stroke latency added by native pen samples, per event', Math.max(0, added * 1000), 50, ' µs');
  if (page.errors.length) console.log('page errors:\n' + page.errors.join('\n'));
} finally {
  await browser.close();
  await host.stop();
}
