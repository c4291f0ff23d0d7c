// Painting speed in headless Chromium against the real host:
//  1. a 2000-point pen stroke with the Pencil and the Pen presets at size 40 on
//     a 2480 x 3508 layer, fed through the viewport's pointer handlers:
//     milliseconds of script per 100 input points and stamps per second;
//  2. the median frame (composite) time during that stroke on a 10-layer
//     document with the bottom, a middle and the top layer active, against the
//     full recomposite of the same document measured in the same run;
//  3. the commit (pointer up, pixels landed, one history entry) of a brush
//     stroke, a rectangle, a gradient and a layer move on that document.
// Goals: Pen under 2 ms of script per input event; stroke frames at most half
// of the full recomposite on every layer; each commit under 250 ms (the
// bucket click's goal: one click, one edit).
// Run: make build && node bench/paint-stroke.bench.js   (env BENCH_POINTS changes the point count)
import { startHost, launchBrowser, openPage } from '../tests/e2e/helpers.js';
import { goal } from './bench-stats.js';

const W = 2480;
const H = 3508;
const POINTS = Number(process.env.BENCH_POINTS) || 2000;
const LAYERS = 10;

// Runs in the page: makes the document, then draws one stroke through the
// pointer handlers and times it; with `frames`, renders every 16 points; with
// `commits`, times one short drag of each tool's commit instead.
async function strokeRun(page, { preset, layers, active, frames, commits }) {
  return page.evaluate(async ({ W, H, POINTS, preset, layers, active, frames, commits }) => {
    const o = __ombrel;
    const { state, paint, prefs, work } = o.state;
    o.project.newDoc('Bench', W, H, 'transparent');
    const doc = state.doc;
    doc.layers = [];
    for (let i = 0; i < layers; i++) {
      const l = o.documentOps.makeLayer(`L${i}`, { blend: i % 3 === 1 ? 'multiply' : 'source-over', opacity: i % 2 ? 0.8 : 1 });
      const ctx = o.documentOps.cv(l).getContext('2d');
      ctx.fillStyle = `hsl(${i * 36}, 70%, 50%)`;
      for (let k = 0; k < 12; k++) {
        ctx.beginPath();
        ctx.arc((k * 977 + i * 131) % W, (k * 1531 + i * 257) % H, 300, 0, Math.PI * 2);
        ctx.fill();
      }
      doc.layers.push(l);
    }
    doc.active = active;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    state.tool = 'brush';
    paint.brush = { ...paint.brushes.find((b) => b.id === preset), size: 40 };
    prefs.stab = 6;
    const vp = document.getElementById('viewport');
    const rect = vp.getBoundingClientRect();
    // the stroke: a long wave across the page, in document pixels
    const pts = [];
    for (let i = 0; i < POINTS; i++) {
      const t = i / (POINTS - 1);
      pts.push({ x: 100 + t * (W - 200), y: H / 2 + Math.sin(t * 12) * H * 0.35, pr: 0.3 + 0.6 * Math.abs(Math.sin(t * 7)) });
    }
    const toClient = (p) => {
      const m = o.viewOps.vMatrix();
      return { x: rect.left + m.a * p.x + m.c * p.y + m.e, y: rect.top + m.b * p.x + m.d * p.y + m.f };
    };
    const ev = (type, p) => {
      const c = toClient(p);
      return new PointerEvent(type, { pointerId: 7, pointerType: 'pen', pressure: p.pr, clientX: c.x, clientY: c.y, button: 0, buttons: type === 'pointerup' ? 0 : 1, bubbles: true });
    };
    const flushView = () => work.view.getContext('2d').getImageData(0, 0, 1, 1);
    if (commits) {
      // A short drag of each tool; the commit is the pointer up until its
      // pixels are on the layer, and it must leave exactly one history entry.
      const layerCanvas = o.documentOps.cv(doc.layers[active]);
      const drag = (tool, setup) => {
        state.tool = tool;
        setup();
        o.state.hist.undo.length = 0;
        const a = { x: W * 0.3, y: H * 0.3, pr: 0.6 }, b = { x: W * 0.6, y: H * 0.7, pr: 0.6 };
        vp.dispatchEvent(ev('pointerdown', a));
        for (let i = 1; i <= 8; i++) vp.dispatchEvent(ev('pointermove', { x: a.x + ((b.x - a.x) * i) / 8, y: a.y + ((b.y - a.y) * i) / 8, pr: 0.6 }));
        const t0 = performance.now();
        vp.dispatchEvent(ev('pointerup', b));
        layerCanvas.getContext('2d').getImageData(0, 0, 1, 1);
        return { ms: performance.now() - t0, entries: o.state.hist.undo.length };
      };
      return {
        brush: drag('brush', () => { paint.brush = { ...paint.brushes.find((x) => x.id === preset), size: 40 }; }),
        shape: drag('shape', () => { o.state.opt.shapeType = 'rect'; }),
        gradient: drag('gradient', () => {}),
        move: drag('move', () => {}),
      };
    }
    // the full recomposite, before the stroke
    const full = [];
    for (let i = 0; i < 15; i++) {
      const t0 = performance.now();
      o.render.render();
      flushView();
      full.push(performance.now() - t0);
    }
    let script = 0;
    const frameTimes = [];
    vp.dispatchEvent(ev('pointerdown', pts[0]));
    for (let i = 1; i < POINTS; i++) {
      const t0 = performance.now();
      vp.dispatchEvent(ev('pointermove', pts[i]));
      script += performance.now() - t0;
      if (frames && i % 16 === 0) {
        const f0 = performance.now();
        o.render.render();
        flushView();
        frameTimes.push(performance.now() - f0);
      }
    }
    const stamps = state.toolState ? state.toolState.stroke.n : 0;
    // stamps reach the stroke canvas lazily; a flush makes their cost count
    const s0 = performance.now();
    work.strokeCanvas.getContext('2d').getImageData(0, 0, 1, 1);
    script += performance.now() - s0;
    const u0 = performance.now();
    vp.dispatchEvent(ev('pointerup', pts[POINTS - 1]));
    const upMs = performance.now() - u0;
    const med = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[s.length >> 1] : NaN; };
    return { script, stamps, upMs, frame: med(frameTimes), full: med(full), frames: frameTimes.length, undo: o.state.hist.undo.length };
  }, { W, H, POINTS, preset, layers, active, frames, commits });
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, host.url, { viewport: { width: 1400, height: 900 } });
  console.log(`Pen stroke of ${POINTS} points, size 40, on a ${W} x ${H} layer (headless Chromium, software canvas)`);
  for (const preset of ['pencil', 'pen']) {
    const runs = [];
    for (let k = 0; k < 3; k++) runs.push(await strokeRun(page, { preset, layers: 1, active: 0, frames: false }));
    runs.sort((a, b) => a.script - b.script);
    const r = runs[1];
    const per100 = (r.script / (POINTS - 1)) * 100;
    const perEvent = r.script / (POINTS - 1);
    console.log(`  ${preset.padEnd(7)} ${per100.toFixed(1)} ms script per 100 points (${perEvent.toFixed(3)} ms per event)`
      + `, ${r.stamps} stamps, ${Math.round(r.stamps / (r.script / 1000))} stamps/s, commit ${r.upMs.toFixed(1)} ms`);
    if (preset === 'pen') goal('Pen stroke script per input event', perEvent, 2, ' ms');
  }
  console.log(`Frames during a Pen stroke on a ${LAYERS}-layer document`);
  for (const [where, active] of [['bottom', 0], ['middle', LAYERS >> 1], ['top', LAYERS - 1]]) {
    const fr = [];
    for (let k = 0; k < 3; k++) fr.push(await strokeRun(page, { preset: 'pen', layers: LAYERS, active, frames: true }));
    fr.sort((a, b) => a.frame - b.frame);
    const f = fr[1];
    console.log(`  ${where} layer (${active + 1} of ${LAYERS}): stroke frame median ${f.frame.toFixed(1)} ms (${f.frames} frames), full recomposite median ${f.full.toFixed(1)} ms`);
    goal(`stroke frame / full recomposite, ${where} layer`, f.frame / f.full, 0.5);
  }
  console.log(`Commits of one drag on the ${LAYERS}-layer document (middle layer active, median of 3)`);
  const commitRuns = [];
  for (let k = 0; k < 3; k++) commitRuns.push(await strokeRun(page, { preset: 'pen', layers: LAYERS, active: LAYERS >> 1, commits: true }));
  for (const tool of ['brush', 'shape', 'gradient', 'move']) {
    const times = commitRuns.map((r) => r[tool].ms).sort((a, b) => a - b);
    const entries = commitRuns.every((r) => r[tool].entries === 1);
    console.log(`  ${tool.padEnd(8)} commit ${times[1].toFixed(1)} ms${entries ? '' : ' (NOT one history entry)'}`);
    goal(`${tool} commit with its history entry`, entries ? times[1] : NaN, 250, ' ms');
  }
  if (page.errors.length) console.log('page errors:\n' + page.errors.join('\n'));
} finally {
  await browser.close();
  await host.stop();
}
