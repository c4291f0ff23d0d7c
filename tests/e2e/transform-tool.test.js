// The Transform tool driven with the mouse and keys at 100 %: what it lifts,
// what the handle, Shift and rotate drags do to the box, how it is applied
// (one undo step, nearest-neighbour without Smooth, the selection following
// the box) and how Escape and Undo throw it away.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  studio, chooseTool, drag, readState, docState, layerPixels, layerPixel, menuPath, waitToast, nextFrames,
  fillRect as fillWithTools,
} from './harness.js';

const s = e2eSuite();

// The transform in progress as plain values, or null.
function tfState(page) {
  return readState(page, (o) => {
    const t = o.state.state.tf;
    return t && { w: t.w, h: t.h, cx: t.cx, cy: t.cy, sx: t.sx, sy: t.sy, rot: t.rot, smooth: t.smooth, region: t.region };
  });
}

// Fills a rectangle with the main colour (Select, then Fill selection) and deselects.
const fillRect = (page, at, x, y, w, h) => fillWithTools(page, at, null, [x, y, w, h]);

const INK = '27,35,48,255'; // the main colour at start, #1b2330
const readout = (page) => page.locator('#tfReadout').textContent();

s.test('Transform lifts exactly the drawn box; handle, Shift and rotate drags change the box as the artist expects', async (page) => {
  const at = await studio(page, 200, 120);
  await fillRect(page, at, 40, 30, 60, 40);
  await chooseTool(page, 'operation');
  await page.waitForFunction(() => !!window.__ombrel.state.state.tf);
  assert.deepEqual((await tfState(page)).region, { x: 40, y: 30, w: 60, h: 40 }, 'the drawn pixels\' box');
  assert.equal(await readout(page), 'W 100% · H 100% · 0°');
  const cases = [
    // the bottom right corner dragged past the top left one mirrors both axes; the read-out shows magnitudes
    { name: 'corner past the opposite corner', from: [100, 70], to: [10, 10], want: { sx: -0.5, sy: -0.5 }, text: 'W 50% · H 50% · 0°' },
    { name: 'Shift on an edge handle', from: [100, 50], to: [130, 90], keys: ['Shift'], want: { sx: 1.5, sy: 1 }, text: 'W 150% · H 100% · 0°' },
    { name: 'an edge onto its anchor stops at 1 %', from: [100, 50], to: [40, 50], want: { sx: 0.01, sy: 1 }, text: 'W 1% · H 100% · 0°' },
    // from 0 degrees (to the right of the centre at 70, 50) to 20 degrees: Shift gives 15
    { name: 'Shift while turning', from: [170, 50], to: [70 + 100 * Math.cos(Math.PI / 9), 50 + 100 * Math.sin(Math.PI / 9)], keys: ['Shift'], want: { rot: Math.PI / 12 }, text: 'W 100% · H 100% · 15°' },
  ];
  for (const c of cases) {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !window.__ombrel.state.state.tf);
    // a press with the tool chosen and no transform starts one and drags it
    await drag(page, at, c.from, c.to, { modifiers: c.keys || [] });
    const t = await tfState(page);
    for (const [k, v] of Object.entries(c.want)) assert.ok(Math.abs(t[k] - v) < 1e-9, `${c.name}: ${k} ${t[k]} != ${v}`);
    assert.equal(await readout(page), c.text, c.name);
  }
  assert.equal((await docState(page)).undo, 1, 'the fill only: thrown-away transforms leave no entry');
});

s.test('Apply without a change adds one undo step; Undo during a transform throws only the transform away', async (page) => {
  const at = await studio(page, 120, 80);
  await fillRect(page, at, 10, 10, 30, 20);
  const before = await layerPixels(page);
  const undo0 = (await docState(page)).undo;
  await page.keyboard.press('o');
  await page.waitForFunction(() => !!window.__ombrel.state.state.tf);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.__ombrel.state.state.tf);
  let st = await docState(page);
  assert.equal(st.undo, undo0 + 1, 'one entry for an unchanged apply');
  assert.equal(st.dirty, true);
  assert.deepEqual((await layerPixels(page)).data, before.data, 'an unchanged apply leaves every pixel');
  // a moved box, then Undo: the transform goes, the history stays
  await drag(page, at, [20, 20], [70, 50]);
  assert.equal((await tfState(page)).cx, 25 + 50);
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => !window.__ombrel.state.state.tf);
  st = await docState(page);
  assert.equal(st.undo, undo0 + 1, 'Undo took no entry');
  assert.deepEqual((await layerPixels(page)).data, before.data, 'the layer was never written');
  // Edit ▸ Undo stays enabled for a transform and then undoes the real step
  await menuPath(page, 'Edit', 'Undo');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, undo0);
});

s.test('Smooth off scales by nearest neighbour; Smooth on blends', async (page) => {
  const at = await studio(page, 120, 80);
  // 20 x 20: black left half, white right half
  await fillRect(page, at, 40, 30, 10, 20);
  await page.keyboard.press('x');
  await fillRect(page, at, 50, 30, 10, 20);
  await page.keyboard.press('x');
  const before = await layerPixels(page);
  for (const smooth of [false, true]) {
    await page.keyboard.press('o');
    await page.waitForFunction(() => !!window.__ombrel.state.state.tf);
    if (!smooth) await page.click('#tfSmooth');
    await page.waitForFunction((on) => window.__ombrel.state.state.tf?.smooth === on, smooth);
    await drag(page, at, [60, 40], [80, 40]); // the right edge handle: twice as wide
    await page.click('[data-tf="apply"]');
    await page.waitForFunction(() => !window.__ombrel.state.state.tf && window.__ombrel.state.state.tool === 'brush');
    const px = await layerPixels(page);
    // every drawn pixel either the main colour or white, fully covered
    let soft = 0;
    for (let i = 0; i < px.data.length; i += 4) {
      const p = px.data.slice(i, i + 4).join();
      if (px.data[i + 3] !== 0 && p !== INK && p !== '255,255,255,255') soft++;
    }
    if (smooth) assert.ok(soft > 0, 'smooth scaling blends the edges');
    else {
      assert.equal(soft, 0, 'nearest neighbour makes no new colours');
      assert.equal((await layerPixel(page, null, 59, 40)).join(), INK, 'the left half twice as wide');
      assert.deepEqual(await layerPixel(page, null, 60, 40), [255, 255, 255, 255]);
    }
    await page.keyboard.press('Control+z');
    await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, 2);
    assert.deepEqual((await layerPixels(page)).data, before.data, 'undo restores the layer');
  }
});

s.test('an elliptical selection: pixels outside it stay, and after Apply the selection is the transformed box', async (page) => {
  const at = await studio(page, 120, 80);
  await fillRect(page, at, 0, 0, 120, 80);
  await page.keyboard.press('m');
  await page.click('[data-opt="selMode"] button[data-value="ellipse"]');
  await drag(page, at, [20, 20], [60, 60]);
  await page.keyboard.press('o');
  await page.waitForFunction(() => !!window.__ombrel.state.state.tf);
  await drag(page, at, [40, 40], [80, 30]); // move by (40, -10)
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.__ombrel.state.state.tf);
  const cases = [
    ['a corner of the selection box, outside the ellipse', 21, 21, 255],
    ['the ellipse\'s centre it left', 40, 40, 0],
    ['where the ellipse went', 80, 30, 255],
    ['far outside', 5, 75, 255],
  ];
  for (const [name, x, y, alpha] of cases) assert.equal((await layerPixel(page, null, x, y))[3], alpha, name);
  const sel = await readState(page, (o) => { const q = o.state.state.sel; return q && [q.x, q.y, q.w, q.h]; });
  assert.deepEqual(sel, [60, 10, 40, 40], 'the moved box');
  // the box's corner, outside the moved ellipse, is now selected
  const inCorner = await readState(page, (o) => o.selection.selMask().getContext('2d').getImageData(61, 11, 1, 1).data[3]);
  assert.ok(inCorner > 0, 'the selection is the four-sided box');
  // a locked layer refuses with its message and starts nothing
  await menuPath(page, 'Layer', 'Lock');
  await menuPath(page, 'Edit', 'Free transform');
  await waitToast(page, 'This layer is locked');
  await nextFrames(page, 1);
  assert.equal(await tfState(page), null);
});

s.test('another layer chosen during a transform applies it; clearing its layer under the box throws it away', async (page) => {
  const at = await studio(page, 120, 80);
  await fillRect(page, at, 10, 10, 20, 20);
  await menuPath(page, 'Layer', 'Add layer');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.layers.length === 2);
  await page.click('#layerList .layer-row[data-i="0"]');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 0);
  await menuPath(page, 'Edit', 'Free transform');
  await drag(page, at, [20, 20], [60, 20]); // 40 to the right
  const undo = (await docState(page)).undo;
  await page.click('#layerList .layer-row[data-i="1"]');
  await page.waitForFunction(() => !window.__ombrel.state.state.tf);
  assert.equal((await docState(page)).undo, undo + 1, 'applied as one step');
  assert.deepEqual([(await layerPixel(page, 0, 15, 15))[3], (await layerPixel(page, 0, 55, 15))[3]], [0, 255], 'moved on its own layer');
  // a filter during a transform works on the moved picture: the transform is applied first
  await page.click('#layerList .layer-row[data-i="0"]');
  await menuPath(page, 'Edit', 'Free transform');
  await drag(page, at, [60, 20], [60, 50]); // from the centre, 30 down
  await menuPath(page, 'Filter', 'Invert colours');
  await waitToast(page, 'Invert colours applied');
  assert.equal((await docState(page)).undo, undo + 3, 'the transform and the filter, one step each');
  assert.deepEqual([(await layerPixel(page, 0, 55, 15))[3], (await layerPixel(page, 0, 55, 45)).join()], [0, '228,220,207,255'],
    'the inverted square where it was moved');
  // a new transform on the bottom layer, then Delete clears that layer: the clear stands
  await page.click('#layerList .layer-row[data-i="0"]');
  await menuPath(page, 'Edit', 'Free transform');
  await drag(page, at, [60, 20], [90, 50]);
  await page.keyboard.press('Delete');
  await page.waitForFunction(() => !window.__ombrel.state.state.tf);
  await nextFrames(page, 2);
  const px = await layerPixels(page, 0);
  assert.ok(px.data.every((v) => v === 0), 'the cleared layer stays clear');
});

s.test('Merge down and Duplicate during a transform apply it first: the moved picture is merged or copied', async (page) => {
  const cases = [
    // [command, layers after, [alpha at the old place, alpha at the new place] for each layer]
    ['Merge down', [[0, 255]]],
    ['Duplicate', [[0, 0], [0, 255], [0, 255]]],
  ];
  for (const [command, want] of cases) {
    const at = await studio(page, 120, 80);
    await menuPath(page, 'Layer', 'Add layer');
    await page.waitForFunction(() => window.__ombrel.state.state.doc.layers.length === 2);
    await fillRect(page, at, 10, 10, 20, 20);
    await menuPath(page, 'Edit', 'Free transform');
    await drag(page, at, [20, 20], [60, 20]); // 40 to the right
    const undo = (await docState(page)).undo;
    await menuPath(page, 'Layer', command);
    await page.waitForFunction((n) => window.__ombrel.state.state.doc.layers.length === n, want.length);
    assert.equal(await page.evaluate(() => !!window.__ombrel.state.state.tf), false, `${command}: no transform left`);
    assert.equal((await docState(page)).undo, undo + 2, `${command}: the transform and the command, one step each`);
    const got = [];
    for (let i = 0; i < want.length; i++) got.push([(await layerPixel(page, i, 15, 15))[3], (await layerPixel(page, i, 55, 15))[3]]);
    assert.deepEqual(got, want, command);
  }
});
