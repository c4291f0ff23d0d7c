// The desktop window's pen in the page: samples handed to
// window.ombrelNativePen (the entry point the host calls) turn the mouse
// events at their place into that pen. Each mouse stroke runs inside the
// page, its sample given just before each event, so the test does not hang
// on round trips under load; the pen strokes it is compared with are real
// Chromium pen input.
import assert from 'node:assert/strict';
import { e2eSuite, pen } from './helpers.js';
import { chooseTool, docOrigin, fillRect, layerPixels, menuPath, newDoc, nextFrames, readState, setField } from './harness.js';
import { docToWindow } from './studio-input.js';

const s = e2eSuite();

// Painted rows (alpha > 0) in column x of a pixels record.
function columnWidth(px, x) {
  let n = 0;
  for (let y = 0; y < px.height; y++) if (px.data[(y * px.width + x) * 4 + 3] > 0) n++;
  return n;
}

// A stroke through window points [[x, y], ...] dispatched on the viewport:
// a press at the first, moves to the others, a release at the last; mouse
// events unless `penPressure` makes them a Chromium pen's. Before each event
// the host's sample `sample` (or none when null) arrives, moved by dx; with
// staleMs the press waits that long after its sample. Returns the tool the
// toolbar showed during the stroke.
function pageStroke(page, points, { sample = null, dx = 0, staleMs = 0, penPressure = null } = {}) {
  return page.evaluate(async ({ points, sample, dx, staleMs, penPressure }) => {
    const vp = document.getElementById('viewport');
    let shown = null;
    const steps = [...points, points[points.length - 1]];
    for (let i = 0; i < steps.length; i++) {
      const [x, y] = steps[i];
      const given = performance.now();
      if (sample) window.ombrelNativePen({ tiltX: 0, tiltY: 0, eraser: false, time: 0, ...sample, x: x + dx, y });
      while (performance.now() - given < staleMs) await new Promise((r) => setTimeout(r, 10));
      const type = i === 0 ? 'pointerdown' : i === steps.length - 1 ? 'pointerup' : 'pointermove';
      vp.dispatchEvent(new PointerEvent(type, {
        pointerId: 1, pointerType: penPressure === null ? 'mouse' : 'pen', pressure: type === 'pointerup' ? 0 : penPressure ?? 0,
        clientX: x, clientY: y, button: type === 'pointermove' ? -1 : 0, buttons: type === 'pointerup' ? 0 : 1, bubbles: true,
      }));
      if (i === 1) shown = document.querySelector('#tools .tool-btn.on')?.dataset.tool ?? null;
    }
    return shown;
  }, { points, sample, dx, staleMs, penPressure });
}

// The brush at size 30 without smoothing, on a transparent 400 x 240 document; window points of a row.
async function brushStudio(page) {
  await newDoc(page, { width: 400, height: 240, bg: 'transparent' });
  await chooseTool(page, 'brush');
  await page.click('#sizePresets button[data-size="30"]');
  await setField(page, '#stabilizer', 0);
  const at = await docToWindow(page);
  return (y) => Array.from({ length: 9 }, (_, i) => {
    const w = at(40 + i * 40, y);
    return [Math.round(w.x), Math.round(w.y)];
  });
}

// Undoes the last stroke with the toolbar's button (keys would go to the focused field).
async function undo(page) {
  const n = await readState(page, (o) => o.state.hist.undo.length);
  await page.click('#undoBtn');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n - 1, n);
  await nextFrames(page);
}

s.test('a mouse stroke under samples of pressure 0.2 is thinner than under 0.9, and the same as a pen stroke at that pressure', async (page) => {
  const row = await brushStudio(page);
  assert.equal(await page.locator('#stPen').textContent(), '', 'no line before a sample came');
  const p = await pen(page);
  const pts = row(120);
  // the layer's pixels after a stroke, which is then undone
  const drawn = async (draw) => {
    await draw();
    await nextFrames(page);
    const px = await layerPixels(page);
    await undo(page);
    return px;
  };
  const widths = {};
  for (const pressure of [0.2, 0.9]) {
    const native = await drawn(() => pageStroke(page, pts, { sample: { pressure } }));
    const penned = await drawn(() => pageStroke(page, pts, { penPressure: pressure }));
    const real = await drawn(() => p.stroke(pts.map(([x, y]) => [x, y, pressure])));
    const dd = (a, b) => { const w = []; for (let i = 3; i < a.data.length; i += 4) if (a.data[i] !== b.data[i]) w.push([((i - 3) / 4) % a.width, Math.floor((i - 3) / 4 / a.width), a.data[i], b.data[i]]); return w; };
    widths[pressure] = columnWidth(native, 200);
    assert.ok(widths[pressure] > 0, `pressure ${pressure}: something was drawn`);
    // the same coverage; colours within the canvas's own rounding (a stroke drawn after an undo may differ by 1)
    const same = native.data.every((v, i) => (i % 4 === 3 ? v === penned.data[i] : Math.abs(v - penned.data[i]) <= 1));
    assert.ok(same, `pressure ${pressure}: the mouse under samples draws what a pen draws`);
    // real pen input may repeat its end points, which only darkens the ends
    assert.equal(widths[pressure], columnWidth(real, 200), `pressure ${pressure}: as wide as a stroke of the real pen`);
  }
  assert.ok(widths[0.2] < widths[0.9] - 6, `0.2 gives ${widths[0.2]} px, 0.9 gives ${widths[0.9]} px`);
  await page.waitForFunction(() => document.getElementById('stPen').textContent === 'Pen: pressure from the tablet');
  await menuPath(page, 'Help', 'About Ombrel');
  await page.locator('#formDialog .about-pen', { hasText: 'Pen: pressure from the tablet' }).waitFor();
  await p.detach();
});

s.test('a sample 150 ms old or 5 px away leaves the mouse at full pressure', async (page) => {
  const row = await brushStudio(page);
  const full = 30; // size 30 at pressure 1
  const cases = [
    { name: 'stale', y: 60, opts: { sample: { pressure: 0.2 }, staleMs: 150 } },
    { name: '5 px away', y: 180, opts: { sample: { pressure: 0.2 }, dx: 5 } },
  ];
  for (const c of cases) await pageStroke(page, row(c.y), c.opts);
  await nextFrames(page);
  const px = await layerPixels(page);
  for (const c of cases) {
    const band = { width: px.width, height: 80, data: px.data.slice((c.y - 40) * px.width * 4, (c.y + 40) * px.width * 4) };
    const w = columnWidth(band, 200);
    assert.ok(Math.abs(w - full) <= 2, `${c.name}: ${w} px wide, want about ${full}`);
  }
});

s.test('the eraser end erases for its stroke, the toolbar shows the Eraser, and the brush comes back', async (page) => {
  await newDoc(page, { width: 400, height: 240, bg: 'transparent' });
  await fillRect(page, await docOrigin(page), '#2060c0');
  const at = await docToWindow(page);
  await chooseTool(page, 'brush');
  const pts = Array.from({ length: 9 }, (_, i) => {
    const w = at(40 + i * 40, 120);
    return [Math.round(w.x), Math.round(w.y)];
  });
  const shown = await pageStroke(page, pts, { sample: { pressure: 0.8, eraser: true } });
  await nextFrames(page);
  assert.equal(shown, 'eraser', 'the toolbar showed the Eraser during the stroke');
  const px = await layerPixels(page);
  assert.equal(px.data[(120 * px.width + 200) * 4 + 3], 0, 'the stroke erased');
  assert.equal(px.data[(20 * px.width + 200) * 4 + 3], 255, 'only along the stroke');
  assert.equal(await page.locator('#tools .tool-btn.on').getAttribute('data-tool'), 'brush', 'the brush is back');
});
