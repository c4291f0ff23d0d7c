// Freehand painting driven as an artist would: pen strokes with pressure,
// the eraser, the dot pen, symmetry, Shift-click lines, quick shapes,
// touch gestures and refused layers, checked on the layer's pixels.
import assert from 'node:assert/strict';
import { e2eSuite, pen } from './helpers.js';
import {
  nextFrames, studio, chooseTool, layerPixels, brushControls, chooseColour, chooseSize, fillRect, setField, readState, alphaAt, waitToast,
} from './harness.js';

const s = e2eSuite();

// Painted rows (alpha > 0) of column x, as [first, last] or null.
function columnSpan(px, x) {
  let first = -1;
  let last = -1;
  for (let y = 0; y < px.height; y++) {
    if (alphaAt(px, x, y) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return first < 0 ? null : [first, last];
}

function maxAlpha(px) {
  let m = 0;
  for (let i = 3; i < px.data.length; i += 4) m = Math.max(m, px.data[i]);
  return m;
}

// Sets the brush's size and opacity, the stabilizer, radial symmetry (its
// slice count stays at the toolbar's 6) and "Taper both ends" with the controls.
// The quick shape is off unless asked for: on a loaded machine the test's
// pointer moves can come more than the hold time apart, which is a genuine hold.
async function brushSettings(page, { size, opacity }, { radial = false } = {}, { stab, zeroPressure, quickShape = false } = {}) {
  await brushControls(page, { size, opacity, stab, quickShape });
  if (zeroPressure !== undefined) await setField(page, '#zeroPressure', zeroPressure);
  if (radial) {
    await setField(page, '#symType', 'radial');
    await setField(page, '#symOn', true);
    assert.deepEqual(await readState(page, (o) => [o.state.paint.sym, o.state.paint.radialN]), ['radial', 6]);
  }
}

function undoCount(page) {
  return page.evaluate(() => __ombrel.state.hist.undo.length);
}

// Touch points through the browser's input domain (client pixels).
async function touch(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, pts) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: pts.map(([x, y], i) => ({ x, y, id: i, radiusX: 2, radiusY: 2, force: 1 })),
  });
  return { send, detach: () => cdp.detach() };
}

s.test('pen pressure sizes the stamps', async (page) => {
  const at = await studio(page, 400, 300);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 40, opacity: 100 });
  const p = await pen(page);
  const line = (y, force) => Array.from({ length: 30 }, (_, i) => [at.x + 40 + i * 10, at.y + y, force]);
  await p.stroke(line(80, 1));
  await p.stroke(line(200, 0.2));
  await nextFrames(page);
  const px = await layerPixels(page);
  const top = { ...px, height: 150, data: px.data.slice(0, 150 * 400 * 4) };
  const bottom = { ...px, height: 150, data: px.data.slice(150 * 400 * 4) };
  const [a0, a1] = columnSpan(top, 200);
  const [b0, b1] = columnSpan(bottom, 200);
  const full = a1 - a0 + 1;
  const light = b1 - b0 + 1;
  // pressure 1 gives the full 40 px; 0.2 after the 0.85 curve gives 40 × (0.12 + 0.88 × 0.2^0.85) ≈ 13.8 px
  assert.ok(Math.abs(full - 40) <= 2, `full-pressure width ${full}`);
  assert.ok(Math.abs(light - 13.8) <= 2, `light-pressure width ${light}`);
  assert.equal(await undoCount(page), 2, 'one entry per stroke');
});

s.test('one stroke never goes beyond the tool opacity; a second stroke builds on it', async (page) => {
  const at = await studio(page, 300, 200);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 20, opacity: 50 }, {}, { stab: 0 });
  // a zigzag that crosses (150, 100) several times
  const pts = [];
  for (let k = 0; k < 6; k++) pts.push([at.x + 60, at.y + 60 + k * 16], [at.x + 240, at.y + 140 - k * 16]);
  await page.mouse.move(pts[0][0], pts[0][1]);
  await page.mouse.down();
  for (const q of pts.slice(1)) await page.mouse.move(q[0], q[1], { steps: 8 });
  // the preview during the stroke shows the same ceiling
  const shown = await page.evaluate(() => {
    const v = document.getElementById('view');
    return v.getContext('2d').getImageData(150, 100, 1, 1).data[3];
  });
  await page.mouse.up();
  await nextFrames(page);
  let px = await layerPixels(page);
  const ceiling = maxAlpha(px);
  assert.ok(ceiling >= 126 && ceiling <= 128, `alpha ceiling ${ceiling}`);
  assert.ok(Math.abs(shown - ceiling) <= 1, `preview ${shown} vs committed ${ceiling}`);
  const before = alphaAt(px, 150, 100);
  assert.ok(before >= 126, `crossing painted (${before})`);
  await page.mouse.move(at.x + 150, at.y + 40);
  await page.mouse.down();
  await page.mouse.move(at.x + 150, at.y + 160, { steps: 10 });
  await page.mouse.up();
  await nextFrames(page);
  px = await layerPixels(page);
  const after = alphaAt(px, 150, 100);
  assert.ok(after >= 189 && after <= 193, `second stroke builds up to ${after}`);
});

s.test('the eraser erases an alpha-locked layer; the brush there only colours existing pixels', async (page) => {
  const at = await studio(page, 200, 120);
  await fillRect(page, at, '#ff0000', [0, 0, 100, 120]);
  await setField(page, '#alphaLock', true);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 10, opacity: 100 }, {}, { stab: 0 });
  await chooseColour(page, '#0000ff');
  await page.mouse.move(at.x + 20, at.y + 30);
  await page.mouse.down();
  await page.mouse.move(at.x + 180, at.y + 30, { steps: 12 });
  await page.mouse.up();
  let px = await layerPixels(page);
  const i = (30 * 200 + 50) * 4;
  assert.deepEqual(px.data.slice(i, i + 4), [0, 0, 255, 255], 'blue over the red part');
  assert.equal(alphaAt(px, 150, 30), 0, 'nothing where the layer was empty');
  await chooseTool(page, 'eraser');
  await chooseSize(page, 20);
  await page.mouse.move(at.x + 20, at.y + 80);
  await page.mouse.down();
  await page.mouse.move(at.x + 90, at.y + 80, { steps: 10 });
  await page.mouse.up();
  px = await layerPixels(page);
  assert.equal(alphaAt(px, 50, 80), 0, 'erased on the alpha-locked layer');
  assert.equal(alphaAt(px, 50, 110), 255, 'untouched away from the stroke');
});

s.test('the dot pen at size 1 draws a gap-free one-pixel line without anti-aliasing', async (page) => {
  const at = await studio(page, 120, 80);
  await chooseTool(page, 'dot');
  await page.mouse.move(at.x + 10.5, at.y + 10.5);
  await page.mouse.down();
  await page.mouse.move(at.x + 100.5, at.y + 60.5, { steps: 5 });
  await page.mouse.up();
  const px = await layerPixels(page);
  for (let i = 3; i < px.data.length; i += 4) assert.ok(px.data[i] === 0 || px.data[i] === 255, 'fully on or off');
  for (let x = 10; x <= 100; x++) {
    const span = columnSpan(px, x);
    assert.ok(span, `column ${x} painted`);
    assert.ok(span[1] - span[0] <= 1, `column ${x} thin (${span})`);
  }
  assert.equal(columnSpan(px, 9), null);
  assert.equal(columnSpan(px, 102), null);
});

s.test('radial symmetry with 6 slices stamps six times, 60° apart', async (page) => {
  const at = await studio(page, 200, 200);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 8, opacity: 100 }, { radial: true });
  await page.mouse.click(at.x + 160, at.y + 100);
  const px = await layerPixels(page);
  for (let i = 0; i < 6; i++) {
    const a = (i * Math.PI) / 3;
    const x = Math.round(100 + 60 * Math.cos(a));
    const y = Math.round(100 + 60 * Math.sin(a));
    assert.ok(alphaAt(px, x, y) > 200, `slice ${i} at ${x},${y}`);
  }
  assert.equal(alphaAt(px, 100, 100), 0);
  assert.equal(alphaAt(px, 100, 160 - 30), 0, 'nothing between the slices');
});

s.test('Shift-click draws a straight line from where the last stroke ended', async (page) => {
  const at = await studio(page, 200, 160);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 6, opacity: 100 }, {}, { stab: 0 });
  await page.mouse.move(at.x + 10, at.y + 20);
  await page.mouse.down();
  await page.mouse.move(at.x + 40, at.y + 20, { steps: 4 });
  await page.mouse.up();
  assert.equal(await undoCount(page), 1);
  await page.keyboard.down('Shift');
  await page.mouse.click(at.x + 160, at.y + 140);
  await page.keyboard.up('Shift');
  assert.equal(await undoCount(page), 2, 'the line is one edit');
  const px = await layerPixels(page);
  for (const f of [0.25, 0.5, 0.75, 1]) {
    const x = Math.round(40 + 120 * f);
    const y = Math.round(20 + 120 * f);
    assert.ok(alphaAt(px, x, y) > 200, `on the line at ${x},${y}`);
  }
  assert.equal(alphaAt(px, 40, 140), 0);
  assert.deepEqual(await page.evaluate(() => __ombrel.state.paint.lastStrokeEnd && [Math.round(__ombrel.state.paint.lastStrokeEnd.x), Math.round(__ombrel.state.paint.lastStrokeEnd.y)]), [160, 140]);
});

s.test('holding still after a loop turns it into an ellipse', async (page) => {
  const at = await studio(page, 300, 300);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 4, opacity: 100 }, {}, { stab: 0, quickShape: true });
  const p = await pen(page);
  const pts = [];
  for (let i = 0; i <= 40; i++) {
    const a = (i / 40) * Math.PI * 1.95;
    // a wobbly loop around (150, 150), radii about 80 × 50
    pts.push([at.x + 150 + Math.cos(a) * (80 + (i % 3)), at.y + 150 + Math.sin(a) * (50 - (i % 2) * 3), 0.8]);
  }
  await p.down(pts[0][0], pts[0][1], 0.8);
  for (const q of pts.slice(1)) await p.move(q[0], q[1], 0.8);
  assert.equal(await waitToast(page, 'Shape: '), 'Shape: ellipse');
  const last = pts[pts.length - 1];
  await p.up(last[0], last[1]);
  const px = await layerPixels(page);
  // the committed ellipse: centre of the loop's box, radii half its sides
  assert.ok(alphaAt(px, 150, 150) === 0, 'the inside is empty');
  let onRing = 0;
  for (let i = 0; i < 32; i++) {
    const a = (i / 32) * Math.PI * 2;
    const x = Math.round(149.5 + Math.cos(a) * 80.5);
    const y = Math.round(148.5 + Math.sin(a) * 49.5);
    let hit = false;
    for (let dy = -2; dy <= 2; dy++) for (let dx = -2; dx <= 2; dx++) if (alphaAt(px, x + dx, y + dy) > 100) hit = true;
    if (hit) onRing++;
  }
  assert.equal(onRing, 32, 'the ring is closed all round, the gap of the loop included');
  assert.equal(await undoCount(page), 1);
});

// Touch timing rules are checked on the events' own times; on a machine too
// busy to deliver the touches within the time limits a test tries again.
async function withTouchTiming(page, attempts, run) {
  for (let k = 0; k < attempts; k++) {
    await page.evaluate(() => {
      window.__downs = [];
      window.__ups = [];
      const vp = document.getElementById('viewport');
      vp.addEventListener('pointerdown', (e) => __downs.push(e.timeStamp));
      vp.addEventListener('pointerup', (e) => __ups.push(e.timeStamp));
    });
    const ok = await run();
    if (ok) return true;
  }
  return false;
}

s.test('a second finger 100 ms into a touch stroke cancels it', async (page, t) => {
  const done = await withTouchTiming(page, 3, async () => {
    const at = await studio(page, 300, 200);
    await chooseTool(page, 'brush');
    const tp = await touch(page);
    await tp.send('touchStart', [[at.x + 50, at.y + 50]]);
    await tp.send('touchMove', [[at.x + 110, at.y + 70]]);
    await page.waitForTimeout(50); // the second finger comes a moment into the stroke: input timing, not a wait for the page
    await tp.send('touchStart', [[at.x + 110, at.y + 70], [at.x + 200, at.y + 150]]);
    await tp.send('touchMove', [[at.x + 112, at.y + 72], [at.x + 240, at.y + 170]]);
    await tp.send('touchEnd', []);
    await tp.detach();
    await nextFrames(page);
    const gap = await page.evaluate(() => __downs[1] - __downs[0]);
    if (!(gap < 300)) return false;
    assert.equal(await undoCount(page), 0, 'nothing committed');
    assert.equal(maxAlpha(await layerPixels(page)), 0);
    assert.equal(await page.evaluate(() => __ombrel.state.state.livePreview), null);
    assert.equal(await page.evaluate(() => __ombrel.state.state.busyStroke), false);
    return true;
  });
  if (!done) t.skip('the machine could not deliver two touches within 300 ms');
});

s.test('a palm that touches and lifts during a pen stroke does not end it', async (page) => {
  const at = await studio(page, 400, 200);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 8, opacity: 100 });
  const p = await pen(page);
  const tp = await touch(page);
  await p.down(at.x + 20, at.y + 100, 0.8);
  for (let x = 30; x <= 150; x += 10) await p.move(at.x + x, at.y + 100, 0.8);
  // the palm lands far from the line, rests, moves a little and lifts
  await tp.send('touchStart', [[at.x + 300, at.y + 20]]);
  await tp.send('touchMove', [[at.x + 305, at.y + 22]]);
  await tp.send('touchEnd', []);
  for (let x = 160; x <= 360; x += 10) await p.move(at.x + x, at.y + 100, 0.8);
  assert.equal(await page.evaluate(() => __ombrel.state.state.busyStroke), true, 'the pen still presses');
  await p.up(at.x + 360, at.y + 100);
  await tp.detach();
  await nextFrames(page);
  const px = await layerPixels(page);
  for (const x of [30, 150, 250, 350]) assert.ok(columnSpan(px, x), `the line reaches x = ${x}`);
  assert.equal(columnSpan(px, 300)?.[0] < 60, false, 'the palm painted nothing');
  assert.equal(await undoCount(page), 1, 'one stroke, one entry');
});

s.test('a two-finger tap undoes and a three-finger tap redoes', async (page, t) => {
  const done = await withTouchTiming(page, 3, async () => {
    const at = await studio(page, 300, 200);
    await chooseTool(page, 'brush');
    await page.mouse.move(at.x + 20, at.y + 20);
    await page.mouse.down();
    await page.mouse.move(at.x + 120, at.y + 80, { steps: 5 });
    await page.mouse.up();
    assert.equal(await undoCount(page), 1);
    const tp = await touch(page);
    const tap = async (pts) => {
      for (let n = 1; n <= pts.length; n++) await tp.send('touchStart', pts.slice(0, n));
      await tp.send('touchEnd', []);
    };
    // from the last finger landing to the last lift, which is at least the tap's own time
    const quick = () => page.evaluate(() => __ups[__ups.length - 1] - __downs[__downs.length - 1] < 280);
    await tap([[at.x + 100, at.y + 100], [at.x + 160, at.y + 100]]);
    const q1 = await quick();
    await page.evaluate(() => { __downs.length = 0; __ups.length = 0; });
    if (!q1) return false;
    assert.equal(await undoCount(page), 0, 'undone');
    assert.equal(maxAlpha(await layerPixels(page)), 0);
    await tap([[at.x + 100, at.y + 100], [at.x + 160, at.y + 100], [at.x + 130, at.y + 150]]);
    const q2 = await quick();
    await tp.detach();
    if (!q2) return false;
    assert.equal(await undoCount(page), 1, 'redone');
    assert.ok(maxAlpha(await layerPixels(page)) > 0);
    return true;
  });
  if (!done) t.skip('the machine could not deliver the taps within 280 ms');
});

s.test('locked and hidden layers refuse with their toasts and record nothing', async (page) => {
  const at = await studio(page, 200, 120);
  const cases = [
    ['lock', 'This layer is locked — untick Lock in the Layer panel to draw on it'],
    ['hidden', 'This layer is hidden — show it to draw on it'],
  ];
  for (const tool of ['brush', 'eraser', 'dot']) {
    await chooseTool(page, tool);
    for (const [what, message] of cases) {
      await setField(page, '#layerLock', what === 'lock');
      const shown = await readState(page, (o) => o.documentOps.active().visible);
      if (shown === (what === 'hidden')) await page.click('#layerList .layer-row.on .layer-eye');
      assert.deepEqual(await readState(page, (o) => [o.documentOps.active().lock, o.documentOps.active().visible]),
        [what === 'lock', what !== 'hidden']);
      // A fresh message is told from the last one by an emptied toast.
      await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
      const entries = await undoCount(page);
      await page.mouse.move(at.x + 20, at.y + 20);
      await page.mouse.down();
      await page.mouse.move(at.x + 120, at.y + 80, { steps: 4 });
      await page.mouse.up();
      assert.equal(await page.textContent('#toast'), message, `${tool} on a ${what} layer`);
      assert.equal(await undoCount(page), entries, 'the refused stroke records nothing');
      assert.equal(maxAlpha(await layerPixels(page)), 0);
      assert.equal(await page.evaluate(() => __ombrel.state.state.busyStroke), false);
    }
  }
});

s.test('a single finger draws like a pen at full pressure', async (page) => {
  const at = await studio(page, 300, 200);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 10, opacity: 100 }, {}, { stab: 0 });
  const t = await touch(page);
  await t.send('touchStart', [[at.x + 30, at.y + 100]]);
  for (let i = 1; i <= 6; i++) await t.send('touchMove', [[at.x + 30 + i * 35, at.y + 100]]);
  await t.send('touchEnd', []);
  await t.detach();
  assert.equal(await undoCount(page), 1);
  const px = await layerPixels(page);
  const [a, b] = columnSpan(px, 150);
  assert.ok(Math.abs(b - a + 1 - 10) <= 1, `full width ${b - a + 1}`);
});

s.test('"Taper both ends" redraws a finished stroke thin at both ends', async (page) => {
  const at = await studio(page, 400, 200);
  await chooseTool(page, 'brush');
  await brushSettings(page, { size: 30, opacity: 100 }, {}, { stab: 0, zeroPressure: true });
  await page.mouse.move(at.x + 50, at.y + 100);
  await page.mouse.down();
  await page.mouse.move(at.x + 350, at.y + 100, { steps: 20 });
  await page.mouse.up();
  const px = await layerPixels(page);
  const width = (x) => { const s = columnSpan(px, x); return s ? s[1] - s[0] + 1 : 0; };
  // t = min(0.3 × 300, 8 × 30) = 90 px of growth at each end
  assert.ok(Math.abs(width(200) - 30) <= 2, `full in the middle (${width(200)})`);
  assert.ok(width(55) < 10, `thin at the start (${width(55)})`);
  assert.ok(width(345) < 10, `thin at the end (${width(345)})`);
  assert.ok(width(95) > width(60) && width(95) < 30, 'grows along the first 90 px');
  assert.equal(await undoCount(page), 1);
});
