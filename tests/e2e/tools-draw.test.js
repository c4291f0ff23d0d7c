// The drawing tools and the overlay driven with the mouse: Shift constraints of shapes, the
// eyedropper over onion skin, the bucket under anti-aliased lines and over all layers, smudge
// history, the grid and the brush cursor.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  studio, drag, layerPixels, chooseTool, nextFrames, readState, alphaAt, chooseColour, chooseSize, toolOption, fillRect,
  setField, chooseLayer, addLayer, chooseSnap, menuPath, docOrigin,
} from './harness.js';

const s = e2eSuite();

s.test('Shift-drag: a line at 50 degrees lands on 45, a rectangle (10,10)-(40,20) becomes a 30 x 30 square', async (page) => {
  const at = await studio(page, 120, 120);
  await chooseColour(page, '#ff0000');
  await chooseTool(page, 'shape');
  await toolOption(page, 'shapeType', 'line');
  await chooseSize(page, 4);
  const r = 60, t = 50 * Math.PI / 180;
  await drag(page, at, [20, 20], [20 + r * Math.cos(t), 20 + r * Math.sin(t)], { modifiers: ['Shift'] });
  let px = await layerPixels(page);
  assert.equal(alphaAt(px, 50, 50), 255, 'on the 45-degree line');
  assert.equal(alphaAt(px, 62, 62), 255, 'the length is kept (ends near 62.4, 62.4)');
  assert.equal(alphaAt(px, 45, 50), 0, 'not on the 50-degree line');
  assert.equal(alphaAt(px, 67, 67), 0, 'not beyond the end');
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 1, 'one history entry');

  await page.click('#layerPanel button[title^="Clear"]');
  await page.waitForFunction(() => window.__ombrel.state.hist.undo.length === 2);
  await toolOption(page, 'shapeType', 'rect');
  await toolOption(page, 'shapeFill', true);
  await drag(page, at, [10, 10], [40, 20], { modifiers: ['Shift'] });
  px = await layerPixels(page);
  assert.equal(alphaAt(px, 25, 35), 255, 'filled down to y = 40');
  assert.equal(alphaAt(px, 38, 38), 255);
  assert.equal(alphaAt(px, 25, 42), 0, 'nothing below the square');
  assert.equal(alphaAt(px, 42, 25), 0, 'nothing right of the square');
});

s.test('a linear gradient runs from the opaque main colour to transparent, clipped to the selection', async (page) => {
  const at = await studio(page, 120, 60);
  await chooseColour(page, '#0000ff');
  await chooseTool(page, 'select');
  await drag(page, at, [0, 0], [100, 60]);
  assert.deepEqual(await readState(page, (o) => { const s = o.state.state.sel; return [s.x, s.y, s.w, s.h]; }), [0, 0, 100, 60]);
  await chooseTool(page, 'gradient');
  await toolOption(page, 'gradType', 'linear');
  await toolOption(page, 'gradBg', false);
  await drag(page, at, [10, 30], [90, 30]);
  const px = await layerPixels(page);
  const a = [5, 9, 50, 90, 99, 105].map((x) => alphaAt(px, x, 30));
  assert.deepEqual([a[0], a[1]], [255, 255], 'the main colour continues before the start');
  assert.ok(Math.abs(a[2] - 128) <= 3, `half way (${a[2]})`);
  assert.deepEqual([a[3], a[4], a[5]], [0, 0, 0], 'transparent from the end on, nothing outside the selection');
  assert.deepEqual(px.data.slice((30 * 120 + 5) * 4, (30 * 120 + 5) * 4 + 3), [0, 0, 255]);
});

s.test('tools refuse a locked or hidden layer with the message, and record nothing', async (page) => {
  const at = await studio(page, 60, 60);
  for (const [prop, value, msg] of [
    ['lock', true, 'This layer is locked — untick Lock in the Layer panel to draw on it'],
    ['visible', false, 'This layer is hidden — show it to draw on it'],
  ]) {
    await setField(page, '#layerLock', prop === 'lock');
    const shown = await readState(page, (o) => o.documentOps.active().visible);
    if (shown !== (prop !== 'visible')) await page.click('#layerList .layer-row.on .layer-eye');
    assert.deepEqual(await readState(page, (o) => [o.documentOps.active().lock, o.documentOps.active().visible]),
      [prop === 'lock', prop !== 'visible']);
    const entries = await readState(page, (o) => o.state.hist.undo.length);
    for (const tool of ['fill', 'fillsel', 'gradient', 'shape', 'smudge', 'move']) {
      await chooseTool(page, tool);
      await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
      await drag(page, at, [10, 10], [40, 40]);
      assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), msg, `${tool} ${prop}`);
    }
    assert.equal(await readState(page, (o) => o.state.hist.undo.length), entries, 'the refused tools record nothing');
  }
  assert.equal((await layerPixels(page)).data.some((v) => v !== 0), false);
});

s.test('a shape drag shorter than 2 pixels changes nothing and records nothing', async (page) => {
  const at = await studio(page, 60, 60);
  await chooseTool(page, 'shape');
  await drag(page, at, [20, 20], [21, 21]);
  const px = await layerPixels(page);
  assert.equal(px.data.some((v) => v !== 0), false);
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 0);
});

s.test('the eyedropper over a faded onion-skin frame picks the faded colour', async (page) => {
  const at = await studio(page, 80, 60, '#ffffff');
  // Background, a red frame, then the frame being drawn (active), shown with one onion-skin frame.
  await chooseLayer(page, 0);
  await addLayer(page);
  await fillRect(page, at, '#ff0000', [0, 0, 40, 60]);
  await chooseLayer(page, 2);
  await menuPath(page, 'Animation', 'Animation settings…');
  await setField(page, '#f_count_n', 1);
  await setField(page, '#f_bg', true);
  await page.click('#fdOk');
  await menuPath(page, 'Animation', 'Onion skin mode');
  assert.deepEqual(await readState(page, (o) => [o.state.anim.onion, o.state.anim.onionCount, o.state.anim.bg]), [true, 1, true]);
  await nextFrames(page);
  await chooseTool(page, 'eyedropper');
  await page.mouse.click(at.x + 20, at.y + 30);
  const hex = await page.evaluate(() => __ombrel.state.state.color);
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  // Red at 0.3 over white: (255, 178.5, 178.5).
  assert.equal(r, 255, hex);
  assert.ok(Math.abs(g - 178.5) <= 2 && Math.abs(b - 178.5) <= 2, hex);
  // Outside the canvas nothing changes.
  await page.mouse.click(at.x + 200, at.y + 30);
  assert.equal(await page.evaluate(() => __ombrel.state.state.color), hex);
});

// Draws an anti-aliased black ring (an unfilled ellipse, 3 px wide) on the
// active layer with the Shapes tool and returns the layer's pixels.
async function ring(page, at) {
  await chooseColour(page, '#000000');
  await chooseTool(page, 'shape');
  await toolOption(page, 'shapeType', 'ellipse');
  await toolOption(page, 'shapeFill', false);
  await chooseSize(page, 3);
  await drag(page, at, [20.3, 20.3], [80.3, 80.3]);
  return (await layerPixels(page)).data;
}

s.test('the bucket with "Fill under lines" reaches one pixel under an anti-aliased outline, and stops without it', async (page) => {
  const at = await studio(page, 100, 100);
  const orig = await ring(page, at);
  const w = 100;
  const matches = (i) => orig[i * 4 + 3] <= 51; // transparent black within tolerance 20
  assert.ok(orig.some((v, i) => i % 4 === 3 && v > 51 && v < 255), 'the ring has anti-aliased edges');
  await chooseColour(page, '#ff0000');
  await chooseTool(page, 'fill');
  await toolOption(page, 'fillTol', 20);
  await toolOption(page, 'fillExpand', false);
  await page.mouse.click(at.x + 50, at.y + 50);
  let px = await layerPixels(page);
  let under = 0;
  for (let i = 0; i < w * w; i++) if (!matches(i) && px.data[i * 4] > 0) under++;
  assert.equal(under, 0, 'without growth no pixel of the line changes');
  assert.equal(px.data[(50 * w + 50) * 4], 255, 'the inside is filled');
  assert.equal(alphaAt(px, 5, 5), 0, 'the outside is not');

  const filled = await readState(page, (o) => o.state.hist.undo.length);
  await page.keyboard.press('Control+z');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n - 1, filled);
  await toolOption(page, 'fillExpand', true);
  await page.mouse.click(at.x + 50, at.y + 50);
  px = await layerPixels(page);
  const filledInside = new Set();
  for (let i = 0; i < w * w; i++) if (matches(i) && px.data[i * 4] === 255) filledInside.add(i);
  let reached = 0, tooFar = 0;
  for (let i = 0; i < w * w; i++) {
    if (matches(i) || px.data[i * 4] === 0) continue;
    // A line pixel that got paint must touch a filled matching pixel.
    const x = i % w, y = Math.floor(i / w);
    const touches = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => filledInside.has((y + dy) * w + x + dx));
    if (touches) reached++; else tooFar++;
  }
  assert.ok(reached > 100, `the fill runs under the line's inner edge (${reached} pixels)`);
  assert.equal(tooFar, 0, 'but only one pixel deep');
  assert.equal(alphaAt(px, 5, 5), 0, 'the outside stays empty');
});

s.test('the bucket with "All layers" is bounded by line art on the layer below', async (page) => {
  const at = await studio(page, 100, 100);
  await ring(page, at);
  await addLayer(page);
  await chooseColour(page, '#00ff00');
  await chooseTool(page, 'fill');
  await toolOption(page, 'fillAll', true);
  await toolOption(page, 'fillExpand', true);
  await page.mouse.click(at.x + 50, at.y + 50);
  let top = await layerPixels(page, 1);
  assert.equal(alphaAt(top, 50, 50), 255, 'inside the line art');
  assert.equal(alphaAt(top, 5, 5), 0, 'the fill stops at the line art below');
  assert.equal(alphaAt(top, 95, 50), 0);
  const bottom = await layerPixels(page, 0);
  assert.equal(bottom.data[(50 * 100 + 50) * 4 + 3], 0, 'the line-art layer is untouched');

  const filled = await readState(page, (o) => o.state.hist.undo.length);
  await page.keyboard.press('Control+z');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n - 1, filled);
  await toolOption(page, 'fillAll', false);
  await page.mouse.click(at.x + 50, at.y + 50);
  top = await layerPixels(page, 1);
  assert.equal(alphaAt(top, 5, 5), 255, 'on its own the empty layer fills completely');
});

s.test('smudge: a press and release without movement changes nothing but adds an undo step; cancel restores', async (page) => {
  const at = await studio(page, 80, 80);
  await fillRect(page, at, '#ff0000', [0, 0, 40, 80]);
  const before = await layerPixels(page);
  const entries = await readState(page, (o) => o.state.hist.undo.length);
  await chooseTool(page, 'smudge');
  await page.mouse.click(at.x + 40, at.y + 40);
  assert.deepEqual((await layerPixels(page)).data, before.data);
  assert.equal(await readState(page, (o) => o.state.hist.undo.length), entries + 1);

  await drag(page, at, [30, 40], [60, 40]);
  const after = await layerPixels(page);
  assert.ok(alphaAt(after, 50, 40) > 0, 'red is carried into the transparent half');
  const i = (40 * 80 + 50) * 4;
  assert.deepEqual(after.data.slice(i, i + 3), [255, 0, 0], 'with no dark fringe');
  assert.equal(await readState(page, (o) => o.state.hist.undo.length), entries + 2);

  await page.mouse.move(at.x + 30, at.y + 20);
  await page.mouse.down();
  await page.mouse.move(at.x + 70, at.y + 20, { steps: 5 });
  await page.keyboard.press('Escape');
  await page.mouse.up();
  assert.deepEqual((await layerPixels(page)).data, after.data, 'cancel puts the pixels back');
  assert.equal(await readState(page, (o) => o.state.hist.undo.length), entries + 2, 'and records nothing');
});

// Where document (0, 0), at the client position at, is in the overlay canvas's pixels.
function overlayOrigin(page, at) {
  return page.evaluate((at) => {
    const r = document.getElementById('overlay').getBoundingClientRect();
    return { x: Math.round(at.x - r.left), y: Math.round(at.y - r.top) };
  }, at);
}

// Overlay pixels' alpha along a row of screen pixels.
function overlayRow(page, y, x0, x1) {
  return page.evaluate(({ y, x0, x1 }) => {
    const o = document.getElementById('overlay');
    const d = o.getContext('2d').getImageData(x0, y, x1 - x0, 1).data;
    const out = [];
    for (let i = 0; i < x1 - x0; i++) out.push(d[i * 4 + 3]);
    return out;
  }, { y, x0, x1 });
}

s.test('grid lines at 64, 128 and 192 on a 200-pixel canvas, none on the edges', async (page) => {
  const at = await studio(page, 200, 150);
  await chooseTool(page, 'hand');
  await menuPath(page, 'View', 'Grid size…');
  await setField(page, '#f_size_n', 64);
  await page.click('#fdOk');
  assert.deepEqual(await readState(page, (o) => [o.state.prefs.grid, o.state.prefs.gridSize]), [true, 64]);
  await nextFrames(page);
  // Overlay pixels of document row 100, from 10 pixels left of the canvas to 30 right of it.
  const ov = await overlayOrigin(page, at);
  const row = await overlayRow(page, ov.y + 100, ov.x - 10, ov.x + 230);
  const lit = row.map((a, x) => (a > 0 ? x - 10 : null)).filter((x) => x !== null);
  for (const x of lit) assert.ok([63, 64, 127, 128, 191, 192].includes(x), `a grid pixel at ${x}`);
  for (const g of [64, 128, 192]) assert.ok(lit.includes(g) || lit.includes(g - 1), `the line at ${g}`);
});

s.test('the brush cursor is a circle of radius 1.5 at 2% zoom, follows the size at 100%, and hides while Space is held', async (page) => {
  const at = await studio(page, 400, 300);
  await chooseTool(page, 'brush');
  await chooseSize(page, 10);
  // The pointer on document point (300, 200); the wheel zooms out to 2 % around it.
  // (on a whole overlay pixel, as the overlay's own corner may sit between screen pixels)
  const ov = await overlayOrigin(page, at);
  const [mx, my] = await page.evaluate(({ x, y }) => {
    const r = document.getElementById('overlay').getBoundingClientRect();
    return [r.left + x, r.top + y];
  }, { x: ov.x + 300, y: ov.y + 200 });
  await page.mouse.move(mx, my);
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, 2000);
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 0.02);
  await page.mouse.move(mx + 1, my);
  await page.mouse.move(mx, my);
  const [cx, cy] = await page.evaluate(({ mx, my }) => {
    const r = document.getElementById('overlay').getBoundingClientRect();
    return [mx - r.left, my - r.top];
  }, { mx, my });
  const box = () => page.evaluate(({ cx, cy }) => {
    const o = document.getElementById('overlay');
    const d = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
    let far = 0, n = 0;
    for (let y = 0; y < o.height; y++) for (let x = 0; x < o.width; x++) {
      if (!d[(y * o.width + x) * 4 + 3]) continue;
      n++;
      far = Math.max(far, Math.hypot(x + 0.5 - cx, y + 0.5 - cy));
    }
    return { n, far };
  }, { cx: cx, cy: cy });
  let c = await box();
  assert.ok(c.n > 0, 'the cursor shows');
  assert.ok(c.far >= 2.2 && c.far <= 3.5, `circles of radius 1.5 and 2.5, not smaller (${c.far})`);

  await page.keyboard.press('Control+1');
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 1);
  await page.mouse.move(mx + 1, my);
  await page.mouse.move(mx, my);
  c = await box();
  assert.ok(c.far > 5.5 && c.far <= 7, `radius 5 and 6 at 100 % (${c.far})`);

  await page.keyboard.down(' ');
  assert.equal((await box()).n, 0, 'hidden while Space is held');
  await page.keyboard.up(' ');
  assert.ok((await box()).n > 0, 'shown again after');
});

s.test('the overlay draws every symmetry and snap guide, and the ants march only for path selections', async (page) => {
  const at = await studio(page, 300, 200);
  await chooseTool(page, 'hand');
  const lit = async () => {
    await nextFrames(page, 2);
    return page.evaluate(() => {
      const o = document.getElementById('overlay');
      const d = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
      return n;
    });
  };
  assert.equal(await lit(), 0, 'nothing without guides or a selection');
  await setField(page, '#symOn', true);
  for (const sym of ['v', 'h', 'quad', 'radial']) {
    await setField(page, '#symType', sym);
    await page.waitForFunction((sym) => window.__ombrel.state.paint.sym === sym, sym);
    assert.ok(await lit() > 50, `symmetry ${sym}`);
  }
  await setField(page, '#symOn', false);
  for (const snap of ['parallel', 'crisscross', 'vanish', 'radial', 'circle']) {
    await chooseSnap(page, snap);
    assert.ok(await lit() > 20, `snap ${snap}`);
  }
  await chooseSnap(page, 'off');
  assert.equal(await lit(), 0, 'no guides left');

  const phase = () => readState(page, (o) => o.state.overlay.antsOffset);
  await page.keyboard.press('Control+a');
  const p0 = await phase();
  await page.waitForFunction((p0) => window.__ombrel.state.overlay.antsOffset !== p0, p0);
  await chooseTool(page, 'select');
  await drag(page, at, [250, 150], [270, 170], { modifiers: ['Alt'] });
  assert.equal(await readState(page, (o) => !!o.state.state.sel.edge), true, 'subtracting a rectangle makes a mask selection');
  const p1 = await phase();
  // Nothing is to happen here, so the wait spans a few steps of the ants' timer (110 ms each).
  await page.waitForTimeout(400);
  assert.equal(await phase(), p1, 'a mask selection keeps its fixed edge');
  assert.ok(await lit() > 0, 'the edge shows');
  await menuPath(page, 'Select', 'Show the selection edge');
  assert.equal(await readState(page, (o) => o.state.prefs.showSelEdge), false);
  assert.equal(await lit(), 0, 'hiding the selection edge hides the outline');
});
