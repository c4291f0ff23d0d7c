// The drawing tools and the overlay driven with the mouse: Shift constraints of shapes, the
// eyedropper over onion skin, the bucket under anti-aliased lines and over all layers, smudge
// history, the grid and the brush cursor.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { studio, drag, layerPixels, setTool, nextFrames } from './sel-helpers.js';

const s = e2eSuite();

// Alpha of pixel (x, y) of a pixel record.
function alphaAt(px, x, y) {
  return px.data[(y * px.width + x) * 4 + 3];
}

s.test('Shift-drag: a line at 50 degrees lands on 45, a rectangle (10,10)-(40,20) becomes a 30 x 30 square', async (page) => {
  const at = await studio(page, 120, 120);
  await page.evaluate(() => {
    const o = __ombrel.state;
    o.opt.shapeType = 'line';
    o.toolSettings.shape.size = 4;
    o.state.color = '#ff0000';
  });
  await setTool(page, 'shape');
  const r = 60, t = 50 * Math.PI / 180;
  await drag(page, at, [20, 20], [20 + r * Math.cos(t), 20 + r * Math.sin(t)], { modifiers: ['Shift'] });
  let px = await layerPixels(page);
  assert.equal(alphaAt(px, 50, 50), 255, 'on the 45-degree line');
  assert.equal(alphaAt(px, 62, 62), 255, 'the length is kept (ends near 62.4, 62.4)');
  assert.equal(alphaAt(px, 45, 50), 0, 'not on the 50-degree line');
  assert.equal(alphaAt(px, 67, 67), 0, 'not beyond the end');
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 1, 'one history entry');

  await page.evaluate(() => {
    const o = __ombrel.state;
    __ombrel.documentOps.cv(__ombrel.documentOps.active()).getContext('2d').clearRect(0, 0, 120, 120);
    o.opt.shapeType = 'rect';
    o.opt.shapeFill = true;
  });
  await drag(page, at, [10, 10], [40, 20], { modifiers: ['Shift'] });
  px = await layerPixels(page);
  assert.equal(alphaAt(px, 25, 35), 255, 'filled down to y = 40');
  assert.equal(alphaAt(px, 38, 38), 255);
  assert.equal(alphaAt(px, 25, 42), 0, 'nothing below the square');
  assert.equal(alphaAt(px, 42, 25), 0, 'nothing right of the square');
});

s.test('a linear gradient runs from the opaque main colour to transparent, clipped to the selection', async (page) => {
  const at = await studio(page, 120, 60);
  await page.evaluate(() => {
    const o = __ombrel.state;
    o.state.color = '#0000ff';
    o.opt.gradType = 'linear';
    o.opt.gradBg = false;
    __ombrel.selection.setSelPath(__ombrel.selection.rectPath(0, 0, 100, 60), { x: 0, y: 0, w: 100, h: 60 });
  });
  await setTool(page, 'gradient');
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
    await page.evaluate(({ prop, value }) => {
      const l = __ombrel.documentOps.active();
      l.lock = false;
      l.visible = true;
      l[prop] = value;
    }, { prop, value });
    for (const tool of ['fill', 'fillsel', 'gradient', 'shape', 'smudge', 'move']) {
      await setTool(page, tool);
      await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
      await drag(page, at, [10, 10], [40, 40]);
      assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), msg, `${tool} ${prop}`);
    }
  }
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 0);
  assert.equal((await layerPixels(page)).data.some((v) => v !== 0), false);
});

s.test('a shape drag shorter than 2 pixels changes nothing and records nothing', async (page) => {
  const at = await studio(page, 60, 60);
  await setTool(page, 'shape');
  await drag(page, at, [20, 20], [21, 21]);
  const px = await layerPixels(page);
  assert.equal(px.data.some((v) => v !== 0), false);
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 0);
});

s.test('the eyedropper over a faded onion-skin frame picks the faded colour', async (page) => {
  const at = await studio(page, 80, 60, '#ffffff');
  await page.evaluate(() => {
    const o = __ombrel.state;
    const d = __ombrel.documentOps;
    const frame = d.makeLayer('Frame');
    d.cv(frame).getContext('2d').fillStyle = '#ff0000';
    d.cv(frame).getContext('2d').fillRect(0, 0, 40, 60);
    o.state.doc.layers.splice(1, 0, frame);
    o.state.doc.active = 2;
    o.anim.onion = true;
    o.anim.onionCount = 1;
    o.anim.bg = true;
    __ombrel.render.requestRender();
  });
  await nextFrames(page);
  await setTool(page, 'eyedropper');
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

// Draws an anti-aliased black ring on a layer canvas and returns its original pixels.
async function ring(page, layerIndex) {
  return page.evaluate((i) => {
    const o = __ombrel.state;
    const c = __ombrel.documentOps.cv(o.state.doc.layers[i]);
    const ctx = c.getContext('2d');
    ctx.strokeStyle = '#000000';
    ctx.lineWidth = 2.5;
    ctx.beginPath();
    ctx.arc(50.3, 50.3, 30, 0, Math.PI * 2);
    ctx.stroke();
    return Array.from(ctx.getImageData(0, 0, c.width, c.height).data);
  }, layerIndex);
}

s.test('the bucket with "Fill under lines" reaches one pixel under an anti-aliased outline, and stops without it', async (page) => {
  const at = await studio(page, 100, 100);
  const orig = await ring(page, 0);
  const w = 100;
  const matches = (i) => orig[i * 4 + 3] <= 51; // transparent black within tolerance 20
  await page.evaluate(() => {
    const o = __ombrel.state;
    o.state.color = '#ff0000';
    o.opt.fillTol = 20;
    o.opt.fillExpand = 0;
  });
  await setTool(page, 'fill');
  await page.mouse.click(at.x + 50, at.y + 50);
  let px = await layerPixels(page);
  let under = 0;
  for (let i = 0; i < w * w; i++) if (!matches(i) && px.data[i * 4] > 0) under++;
  assert.equal(under, 0, 'without growth no pixel of the line changes');
  assert.equal(px.data[(50 * w + 50) * 4], 255, 'the inside is filled');
  assert.equal(alphaAt(px, 5, 5), 0, 'the outside is not');

  await page.evaluate(() => __ombrel.history.undo());
  await page.evaluate(() => { __ombrel.state.opt.fillExpand = 1; });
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
  await page.evaluate(() => {
    const o = __ombrel.state;
    const d = __ombrel.documentOps;
    const top = d.makeLayer('Top');
    o.state.doc.layers.push(top);
    o.state.doc.active = 1;
    o.state.color = '#00ff00';
    o.opt.fillAll = true;
    o.opt.fillExpand = 1;
  });
  await ring(page, 0);
  await setTool(page, 'fill');
  await page.mouse.click(at.x + 50, at.y + 50);
  let top = await layerPixels(page, 1);
  assert.equal(alphaAt(top, 50, 50), 255, 'inside the line art');
  assert.equal(alphaAt(top, 5, 5), 0, 'the fill stops at the line art below');
  assert.equal(alphaAt(top, 95, 50), 0);
  const bottom = await layerPixels(page, 0);
  assert.equal(bottom.data[(50 * 100 + 50) * 4 + 3], 0, 'the line-art layer is untouched');

  await page.evaluate(() => { __ombrel.history.undo(); __ombrel.state.opt.fillAll = false; });
  await page.mouse.click(at.x + 50, at.y + 50);
  top = await layerPixels(page, 1);
  assert.equal(alphaAt(top, 5, 5), 255, 'on its own the empty layer fills completely');
});

s.test('smudge: a press and release without movement changes nothing but adds an undo step; cancel restores', async (page) => {
  const at = await studio(page, 80, 80);
  await page.evaluate(() => {
    const ctx = __ombrel.documentOps.cv(__ombrel.documentOps.active()).getContext('2d');
    ctx.fillStyle = '#ff0000';
    ctx.fillRect(0, 0, 40, 80);
  });
  const before = await layerPixels(page);
  await setTool(page, 'smudge');
  await page.mouse.click(at.x + 40, at.y + 40);
  assert.deepEqual((await layerPixels(page)).data, before.data);
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 1);

  await drag(page, at, [30, 40], [60, 40]);
  const after = await layerPixels(page);
  assert.ok(alphaAt(after, 50, 40) > 0, 'red is carried into the transparent half');
  const i = (40 * 80 + 50) * 4;
  assert.deepEqual(after.data.slice(i, i + 3), [255, 0, 0], 'with no dark fringe');
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 2);

  await page.mouse.move(at.x + 30, at.y + 20);
  await page.mouse.down();
  await page.mouse.move(at.x + 70, at.y + 20, { steps: 5 });
  await page.evaluate(() => __ombrel.paintInput.cancelTool());
  await page.mouse.up();
  assert.deepEqual((await layerPixels(page)).data, after.data, 'cancel puts the pixels back');
  assert.equal(await page.evaluate(() => __ombrel.state.hist.undo.length), 2, 'and records nothing');
});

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
  await studio(page, 200, 150);
  await setTool(page, 'hand');
  await page.evaluate(() => { __ombrel.state.prefs.grid = true; __ombrel.state.prefs.gridSize = 64; __ombrel.overlay.drawOverlay(); });
  const row = await overlayRow(page, 100, 0, 230);
  const lit = row.map((a, x) => (a > 0 ? x : -1)).filter((x) => x >= 0);
  for (const x of lit) assert.ok([63, 64, 127, 128, 191, 192].includes(x), `a grid pixel at ${x}`);
  for (const g of [64, 128, 192]) assert.ok(lit.includes(g) || lit.includes(g - 1), `the line at ${g}`);
});

s.test('the brush cursor is a circle of radius 1.5 at 2% zoom, follows the size at 100%, and hides while Space is held', async (page) => {
  const at = await studio(page, 400, 300);
  await setTool(page, 'brush');
  await page.evaluate(() => {
    const o = __ombrel.state;
    o.paint.brush.size = 10;
    o.view.scale = 0.02;
    __ombrel.viewOps.applyView();
  });
  const cx = 300, cy = 200;
  await page.mouse.move(at.x + cx, at.y + cy);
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

  await page.evaluate(() => { __ombrel.state.view.scale = 1; __ombrel.viewOps.applyView(); });
  c = await box();
  assert.ok(c.far > 5.5 && c.far <= 7, `radius 5 and 6 at 100 % (${c.far})`);

  await page.evaluate(() => { __ombrel.state.input.spaceDown = true; __ombrel.overlay.drawOverlay(); });
  assert.equal((await box()).n, 0, 'hidden while Space is held');
  await page.evaluate(() => { __ombrel.state.input.spaceDown = false; __ombrel.overlay.drawOverlay(); });
  assert.ok((await box()).n > 0, 'shown again after');
});

s.test('the overlay draws every symmetry and snap guide, and the ants march only for path selections', async (page) => {
  await studio(page, 300, 200);
  await setTool(page, 'hand');
  const lit = () => page.evaluate(() => {
    __ombrel.overlay.drawOverlay();
    const o = document.getElementById('overlay');
    const d = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
    return n;
  });
  assert.equal(await lit(), 0, 'nothing without guides or a selection');
  for (const sym of ['v', 'h', 'quad', 'radial']) {
    await page.evaluate((sym) => { __ombrel.state.paint.sym = sym; }, sym);
    assert.ok(await lit() > 50, `symmetry ${sym}`);
  }
  await page.evaluate(() => { __ombrel.state.paint.sym = 'off'; });
  for (const snap of ['parallel', 'crisscross', 'vanish', 'radial', 'circle']) {
    await page.evaluate((snap) => { __ombrel.state.paint.snap = snap; }, snap);
    assert.ok(await lit() > 20, `snap ${snap}`);
  }
  await page.evaluate(() => { __ombrel.state.paint.snap = 'off'; });

  const phase = () => page.evaluate(() => __ombrel.state.overlay.antsOffset);
  await page.evaluate(() => __ombrel.selection.selectAll());
  const p0 = await phase();
  await page.waitForTimeout(400);
  assert.notEqual(await phase(), p0, 'the ants march for a path selection');
  await page.evaluate(() => {
    const sel = __ombrel.selection;
    sel.setSelPath(sel.rectPath(250, 150, 20, 20), { x: 250, y: 150, w: 20, h: 20 }, 'sub');
  });
  assert.equal(await page.evaluate(() => !!__ombrel.state.state.sel.edge), true);
  const p1 = await phase();
  await page.waitForTimeout(400);
  assert.equal(await phase(), p1, 'a mask selection keeps its fixed edge');
  await page.evaluate(() => { __ombrel.state.prefs.showSelEdge = false; });
  assert.equal(await lit(), 0, 'hiding the selection edge hides the outline');
});
