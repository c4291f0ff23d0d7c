// Large documents in headless Chromium against the real host: the same
// operations on a 1000 x 1000 document with 2 layers and on a 4000 x 4000
// document with 20 layers, in one run, as ratios of the large to the small
// one (page time of script and compositing, flushed: performance.now around
// each operation until its pixels are readable):
//  - a pen stroke of 30 frames on the top layer and on layer 1 (all the
//    other layers above it), drawn by the page's own display frames (the
//    events, each frame's render and the release: the page's busy time),
//    the undo of that stroke;
//  - a bucket click, a smudge of 20 stamps at size 40, a move drag of 10
//    steps, merge down, a save (every layer encoded), an autosave with one
//    changed layer with its upload to the host and the longest the page's
//    thread was held meanwhile;
//  - opening the saved project from the gallery (read, parsed, every layer
//    decoded);
//  - history memory after 200 full-layer edits against the budget.
// The "before" column is the figure recorded for each operation before this
// work (renderer CPU time on this machine under load).
// Run: make build && node bench/large-doc.bench.js   (BENCH_EDITS changes the 200)
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const EDITS = Number(process.env.BENCH_EDITS) || 200;
const SMALL = { W: 1000, H: 1000, layers: 2 };
const LARGE = { W: 4000, H: 4000, layers: 20 };

// Recorded before this work: [small ms, large ms].
const BEFORE = {
  'stroke on the top layer, 30 frames': [90, 1440],
  'the same stroke on layer 1': [30, 3770],
  'undo of that stroke': [20, 420],
  'bucket fill': [200, 2320],
  'smudge, 20 stamps at size 40': [160, 1710],
  'move drag, 10 steps': [90, 1990],
  'merge down': [220, 17850],
  'save (serialize)': [100, 6880],
};

// Runs in the page: builds a W x H document of `layers` painted layers and
// times each operation. Returns {name: ms} plus the autosave's longest hold.
function runDoc(page, size) {
  return page.evaluate(async ({ W, H, layers }) => {
    const o = __ombrel;
    const { state, hist } = o.state;
    const D = o.documentOps;
    const { mergeDown } = await import('/js/features/layer-ops.js');
    o.project.newDoc('Bench', W, H, 'transparent');
    const doc = state.doc;
    doc.layers = [];
    for (let i = 0; i < layers; i++) {
      const l = D.makeLayer(`L${i}`);
      const ctx = D.cv(l).getContext('2d');
      ctx.fillStyle = `hsla(${i * 37}, 70%, 50%, 0.8)`;
      for (let k = 0; k < 6; k++) {
        ctx.beginPath();
        ctx.arc(((k * 977 + i * 131) % 1000) * W / 1000, ((k * 1531 + i * 257) % 1000) * H / 1000, W / 12, 0, Math.PI * 2);
        ctx.fill();
      }
      doc.layers.push(l);
    }
    doc.layers[0].name = 'Background';
    D.cv(doc.layers[0]).getContext('2d').fillStyle = '#ffffff';
    D.cv(doc.layers[0]).getContext('2d').fillRect(0, 0, W, H);
    o.history.clearHistory();
    const vp = document.getElementById('viewport');
    const rect = vp.getBoundingClientRect();
    const toClient = (p) => {
      const m = o.viewOps.vMatrix();
      return { x: rect.left + m.a * p.x + m.c * p.y + m.e, y: rect.top + m.b * p.x + m.d * p.y + m.f };
    };
    const ev = (type, p) => {
      const c = toClient(p);
      return new PointerEvent(type, { pointerId: 7, pointerType: 'pen', pressure: 0.6, clientX: c.x, clientY: c.y, button: 0, buttons: type === 'pointerup' ? 0 : 1, bubbles: true });
    };
    const flush = () => o.state.work.view.getContext('2d').getImageData(0, 0, 1, 1);
    const settle = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const time = async (fn) => { await settle(); const t0 = performance.now(); await fn(); flush(); return performance.now() - t0; };
    // A drag in document pixels from a to b in `frames` display frames of
    // `per` events each, drawn by the page's own frames as a pen's would be.
    // Resolves to the page's busy time: the events, each frame's render (the
    // time between a frame callback queued before the moves and one queued
    // after them) and the release until its pixels are readable.
    const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
    const penFrames = async (a, b, frames, per) => {
      await settle();
      let busy = 0;
      let t = performance.now();
      vp.dispatchEvent(ev('pointerdown', a));
      busy += performance.now() - t;
      for (let f = 1; f <= frames; f++) {
        let start = 0;
        requestAnimationFrame(() => { start = performance.now(); });
        t = performance.now();
        for (let k = 1; k <= per; k++) {
          const u = ((f - 1) * per + k) / (frames * per);
          vp.dispatchEvent(ev('pointermove', { x: a.x + (b.x - a.x) * u, y: a.y + (b.y - a.y) * u }));
        }
        busy += performance.now() - t;
        await nextFrame();
        flush();
        busy += performance.now() - start;
      }
      t = performance.now();
      vp.dispatchEvent(ev('pointerup', b));
      await nextFrame();
      flush();
      return busy + performance.now() - t;
    };
    // a drag in document pixels from a to b in `frames` frames of `per` events each, each frame a full render
    const dragFrames = (a, b, frames, per) => {
      vp.dispatchEvent(ev('pointerdown', a));
      for (let f = 1; f <= frames; f++) {
        for (let k = 1; k <= per; k++) {
          const t = ((f - 1) * per + k) / (frames * per);
          vp.dispatchEvent(ev('pointermove', { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t }));
        }
        o.render.render();
        flush();
      }
      vp.dispatchEvent(ev('pointerup', b));
    };
    // the same touched area on either document: a 300-pixel stroke near the middle
    const mid = { x: W / 2, y: H / 2 };
    const a = { x: mid.x - 150, y: mid.y }, b = { x: mid.x + 150, y: mid.y + 40 };
    const out = {};
    state.tool = 'brush';
    o.state.paint.brush = { ...o.state.paint.brushes.find((x) => x.id === 'pen'), size: 40 };
    doc.active = layers - 1;
    o.render.render(); // the view shows the document before the stroke, as it would
    out['stroke on the top layer, 30 frames'] = await penFrames(a, b, 30, 4);
    doc.active = 0;
    o.render.render();
    out['the same stroke on layer 1'] = await penFrames(a, b, 30, 4);
    out['undo of that stroke'] = await time(() => { o.history.undo(); o.render.render(); });
    doc.active = 1;
    state.tool = 'fill';
    out['bucket fill'] = await time(() => { vp.dispatchEvent(ev('pointerdown', mid)); vp.dispatchEvent(ev('pointerup', mid)); o.render.render(); });
    state.tool = 'smudge';
    o.state.toolSettings.smudge.size = 40;
    // stamps fall every 4 pixels at size 40: 80 pixels make 20
    out['smudge, 20 stamps at size 40'] = await time(() => dragFrames(a, { x: a.x + 80, y: a.y }, 1, 20));
    state.tool = 'move';
    out['move drag, 10 steps'] = await time(() => dragFrames(mid, { x: mid.x + 50, y: mid.y + 30 }, 10, 1));
    doc.active = layers - 1;
    out['merge down'] = await time(() => { mergeDown(); o.render.render(); });
    let file = null;
    out['save (serialize)'] = await time(async () => { file = await o.project.serializeBlob(); });
    // an autosave after one dab, as the page makes it: the file and its
    // upload to the host; the longest gap between timer ticks meanwhile.
    // Autosaves come on a timer long after an edit, so the dab's frame (the
    // whole picture drawn again) is on screen before it starts.
    o.history.pxOp(doc.layers[1], (ctx) => { ctx.fillRect(mid.x, mid.y, 30, 30); });
    const { afterNextPaint } = await import('/js/core/after-paint.js');
    for (let i = 0; i < 2; i++) await new Promise((r) => afterNextPaint(r));
    const store = (body) => fetch('/api/project?name=Bench&backup=1', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    let last = performance.now(), hold = 0, on = true;
    const tick = () => { const t = performance.now(); hold = Math.max(hold, t - last); last = t; if (on) setTimeout(tick, 0); };
    setTimeout(tick, 0);
    out['autosave, one layer changed'] = await time(async () => { file = await o.project.serializeBlob(); await store(file); });
    on = false;
    out.hold = hold;
    out.bytes = file.size;
    // opening it from the gallery: reading, parsing, decoding every layer
    const { openDoc } = await import('/js/features/workflow.js');
    out['open the saved project'] = await time(async () => { if (!(await openDoc('Bench'))) throw new Error('the project did not open'); });
    return out;
  }, size);
}

// History memory after `edits` full-layer fills through pxOp on one layer of
// the large document: bytes kept against the budget.
function historyRun(page, edits) {
  return page.evaluate(async ({ W, H, edits }) => {
    const o = __ombrel;
    const { stackBytes } = await import('/js/core/hist-stack.js');
    o.project.newDoc('Bench', W, H, '#ffffff');
    o.state.prefs.undoMax = 200;
    const layer = o.documentOps.active();
    const t0 = performance.now();
    for (let i = 0; i < edits; i++) {
      o.history.pxOp(layer, (ctx) => { ctx.fillStyle = `rgb(${i % 256}, ${(i * 7) % 256}, 90)`; ctx.fillRect(0, 0, W, H); });
    }
    return { bytes: stackBytes(o.state.hist), budget: o.state.prefs.undoBytes, entries: o.state.hist.undo.length, ms: (performance.now() - t0) / edits };
  }, { W: LARGE.W, H: LARGE.H, edits });
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { viewport: { width: 1400, height: 900 }, modules: true });
  page.setDefaultTimeout(1800000);
  const small = await runDoc(page, SMALL);
  const large = await runDoc(page, LARGE);
  const mb = (n) => (n / 2 ** 20).toFixed(0);
  console.log(`Operations: ${SMALL.W}², ${SMALL.layers} layers against ${LARGE.W}², ${LARGE.layers} layers (ms of page time)`);
  console.log('  operation                              small    large  ratio   | before: small  large  ratio');
  for (const name of Object.keys(small).filter((k) => !['hold', 'bytes'].includes(k))) {
    const before = BEFORE[name];
    const was = before ? `| ${String(before[0]).padStart(12)} ${String(before[1]).padStart(6)} ${(before[1] / before[0]).toFixed(0).padStart(5)}x` : '|';
    console.log(`  ${name.padEnd(36)} ${small[name].toFixed(0).padStart(7)} ${large[name].toFixed(0).padStart(8)} ${(large[name] / small[name]).toFixed(1).padStart(5)}x  ${was}`);
  }
  console.log(`  large project text ${mb(large.bytes)} MB; longest hold of the page's thread during the autosave ${large.hold.toFixed(0)} ms`);
  const perFrame = (n) => large[n] / 30;
  goal('stroke frame on the top layer of the large document', perFrame('stroke on the top layer, 30 frames'), 16, ' ms');
  goal('stroke frame on layer 1 of the large document', perFrame('the same stroke on layer 1'), 16, ' ms');
  goal('stroke on layer 1 against the top layer', large['the same stroke on layer 1'] / large['stroke on the top layer, 30 frames'], 2, 'x');
  goal('merge down, large document', large['merge down'], 1000, ' ms');
  goal('autosave of the large document with one changed layer', large['autosave, one layer changed'], 1000, ' ms');
  goal('longest hold of the page during that autosave', large.hold, 50, ' ms');
  const h = await historyRun(page, EDITS);
  console.log(`History after ${EDITS} full-layer edits of ${LARGE.W}²: ${h.entries} entries, ${mb(h.bytes)} MB kept, budget ${mb(h.budget)} MB, ${h.ms.toFixed(0)} ms an edit`);
  goal('history memory against its budget', h.bytes / h.budget, 1, 'x');
  if (page.errors.length) console.log('page errors:\n' + page.errors.join('\n'));
} finally {
  await browser.close();
  await host.stop();
}
