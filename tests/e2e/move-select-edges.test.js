// The Move tool and the selection boxes, driven with the mouse and keys at a
// fitted zoom: a drag that ends where it began leaves the layer exactly as it
// was, and rectangle and ellipse selections lie on whole pixels while a lasso
// keeps its smooth edge.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { layerPixels, newDoc, nextFrames } from './harness.js';
import { docToWindow, dragThrough } from './studio-input.js';

const s = e2eSuite();

// Chooses the Select tool with its Rectangle or Ellipse shape.
async function selectShape(page, shape) {
  await page.keyboard.press('m');
  await page.click(`[data-opt="selMode"] button[data-value="${shape}"]`);
}

const undoCount = (page) => page.evaluate(() => window.__ombrel.state.hist.undo.length);

s.test('Move: a drag that comes back to its start, or a one-pixel wobble, leaves a soft-edged selection\'s layer exactly as it was', async (page) => {
  await newDoc(page, { width: 200, height: 150, bg: '#f5ecd9' });
  await page.click('#layerList .layer-row[data-i="0"]');
  const at = await docToWindow(page);
  await selectShape(page, 'ellipse');
  await dragThrough(page, at, [[40.2, 30.8], [150.8, 118.2]]);
  const before = await layerPixels(page);
  const entries = await undoCount(page);
  await page.keyboard.press('v');
  const cases = [
    { name: 'dragged 30 pixels and back', path: [[90, 70], [120, 70], [120, 100], [90, 70]] },
    { name: 'a tap that wobbles one pixel', path: [[90, 70], [91, 70], [90, 70]] },
  ];
  for (const c of cases) {
    await dragThrough(page, at, c.path, { steps: 3 });
    await nextFrames(page);
    const after = await layerPixels(page);
    let changed = 0;
    for (let i = 0; i < after.data.length; i++) if (after.data[i] !== before.data[i]) changed++;
    assert.equal(changed, 0, `${c.name}: changed bytes`);
    assert.equal(await undoCount(page), entries, `${c.name}: nothing recorded`);
  }
  const sel = await page.evaluate(() => { const q = window.__ombrel.state.state.sel; return q && [q.x, q.y, q.w, q.h]; });
  assert.deepEqual(sel, [40, 31, 111, 87], 'the selection is back where it was made');
});

s.test('selection boxes: a filled rectangle has no half-covered border, an ellipse sits on whole pixels, a lasso stays smooth', async (page) => {
  await newDoc(page, { width: 200, height: 150, bg: 'transparent' });
  const at = await docToWindow(page);
  assert.ok(Math.abs(at.scale - Math.round(at.scale)) > 0.05, `a fitted zoom between whole steps (${at.scale})`);
  const cases = [
    { name: 'rectangle', tool: 'rect', pts: [[20.2, 30.8], [120.2, 90.3]], box: [20, 31, 100, 59], soft: false },
    { name: 'ellipse', tool: 'ellipse', pts: [[20.2, 30.8], [120.2, 90.3]], box: [20, 31, 100, 59], soft: true },
    { name: 'lasso', tool: 'lasso', pts: [[20.4, 30.6], [120.3, 40.45], [70.7, 110.2], [20.4, 30.6]], box: null, soft: true },
  ];
  for (const c of cases) {
    await page.keyboard.press('Delete'); // clears the layer inside the last selection
    if (c.tool === 'lasso') await page.keyboard.press('l');
    else await selectShape(page, c.tool);
    await dragThrough(page, at, c.pts, { steps: 6 });
    const sel = await page.evaluate(() => { const q = window.__ombrel.state.state.sel; return q && [q.x, q.y, q.w, q.h]; });
    if (c.box) assert.deepEqual(sel, c.box, `${c.name}: box on whole pixels`);
    else assert.ok(sel.some((v) => v !== Math.round(v)), `${c.name}: box keeps the pointer's points (${sel})`);
    await page.keyboard.press('n');
    const mid = at(60, 60);
    await page.mouse.click(mid.x, mid.y);
    const px = await layerPixels(page);
    let partial = 0;
    for (let i = 3; i < px.data.length; i += 4) if (px.data[i] > 0 && px.data[i] < 255) partial++;
    if (c.soft) assert.ok(partial > 20, `${c.name}: a smooth edge (${partial} partly covered pixels)`);
    else assert.equal(partial, 0, `${c.name}: partly covered pixels`);
  }
});
