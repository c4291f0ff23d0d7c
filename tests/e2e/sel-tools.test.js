// Selections and the selection tools driven with the mouse: outlines, combinations,
// invert, lasso fill, the select pen, moving a mask selection, the magic wand.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  studio, drag, layerPixels, selBytes, countSet, chooseTool, nextFrames, readState, chooseColour, chooseSize, fillRect,
  menuPath, setField, alphaAt,
} from './harness.js';

const s = e2eSuite();

s.test('Shift-adding a second rectangle turns the ants into the striped edge; subtracting all leaves none', async (page) => {
  const at = await studio(page, 200, 150);
  await chooseTool(page, 'select');
  await drag(page, at, [20, 20], [80, 60]);
  let sel = await page.evaluate(() => {
    const s = __ombrel.state.state.sel;
    return s && { x: s.x, y: s.y, w: s.w, h: s.h, edge: !!s.edge };
  });
  assert.deepEqual(sel, { x: 20, y: 20, w: 60, h: 40, edge: false }, 'a path selection with ants');

  await drag(page, at, [100, 80], [150, 120], { modifiers: ['Shift'] });
  sel = await page.evaluate(() => {
    const s = __ombrel.state.state.sel;
    return s && { x: s.x, y: s.y, w: s.w, h: s.h, edge: !!s.edge };
  });
  assert.deepEqual(sel, { x: 20, y: 20, w: 130, h: 100, edge: true }, 'a mask selection with its edge bitmap');
  const bytes = await selBytes(page);
  assert.equal(countSet(bytes), 60 * 40 + 50 * 40);

  // The overlay shows the fixed stripes: the edge bitmap's pixels are drawn where the edge is.
  await nextFrames(page);
  const edgeShown = await page.evaluate(() => {
    const o = document.getElementById('overlay');
    const d = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 0) n++;
    return n;
  });
  assert.ok(edgeShown > 300, `the overlay shows the edge (${edgeShown} pixels)`);

  await drag(page, at, [5, 5], [190, 140], { modifiers: ['Alt'] });
  assert.equal(await readState(page, (o) => o.state.state.sel), null, 'subtracting everything leaves no selection');
});

s.test('invert of everything leaves none; a plain click deselects, a Shift click keeps', async (page) => {
  const at = await studio(page, 120, 90);
  await page.keyboard.press('Control+a');
  assert.deepEqual(await page.evaluate(() => {
    const s = __ombrel.state.state.sel;
    return [s.x, s.y, s.w, s.h];
  }), [0, 0, 120, 90]);
  await page.keyboard.press('Control+i');
  assert.equal(await readState(page, (o) => o.state.state.sel), null);
  await page.keyboard.press('Control+i');
  assert.notEqual(await readState(page, (o) => o.state.state.sel), null, 'invert of nothing selects all');

  await chooseTool(page, 'select');
  await drag(page, at, [10, 10], [50, 50]);
  await page.keyboard.down('Shift');
  await page.mouse.click(at.x + 70, at.y + 70);
  await page.keyboard.up('Shift');
  assert.notEqual(await readState(page, (o) => o.state.state.sel), null, 'Shift click keeps it');
  await page.keyboard.down('Alt');
  await page.mouse.click(at.x + 70, at.y + 70);
  await page.keyboard.up('Alt');
  assert.notEqual(await readState(page, (o) => o.state.state.sel), null, 'Alt click keeps it');
  await page.mouse.click(at.x + 70, at.y + 70);
  assert.equal(await readState(page, (o) => o.state.state.sel), null, 'a plain click deselects');
});

s.test('lasso fill with a selection fills only the overlap and keeps the selection', async (page) => {
  const at = await studio(page, 120, 100);
  await chooseTool(page, 'select');
  await drag(page, at, [60, 99], [-5, -5]);
  await chooseColour(page, '#ff0000');
  await chooseTool(page, 'lassofill');
  await page.mouse.move(at.x + 20, at.y + 20);
  await page.mouse.down();
  for (const [x, y] of [[100, 20], [100, 80], [20, 80], [20, 21]]) await page.mouse.move(at.x + x, at.y + y, { steps: 4 });
  await page.mouse.up();
  const px = await layerPixels(page);
  const alpha = (x, y) => px.data[(y * px.width + x) * 4 + 3];
  assert.equal(alpha(40, 50), 255, 'inside loop and selection');
  assert.equal(alpha(80, 50), 0, 'inside the loop, outside the selection');
  assert.equal(alpha(10, 50), 0, 'inside the selection, outside the loop');
  assert.deepEqual(px.data.slice((50 * px.width + 40) * 4, (50 * px.width + 40) * 4 + 3), [255, 0, 0]);
  const sel = await page.evaluate(() => { const s = __ombrel.state.state.sel; return [s.x, s.y, s.w, s.h, !!s.edge]; });
  assert.deepEqual(sel, [-5, -5, 65, 104, false]);
});

s.test('the select pen with a hard round brush adds exactly the discs; the select eraser removes them', async (page) => {
  const at = await studio(page, 160, 120);
  // A hard, unaliased round tip has no control in the brush panels, so that brush is set through the handle.
  await page.evaluate(() => {
    const o = __ombrel.state;
    const fine = o.paint.brushes.find((b) => b.id === 'fine');
    o.paint.brush = { ...fine, hardness: 1, aa: 'off', flow: 1, pSize: false, pOp: false, taper: false, scatter: 0 };
  });
  await setField(page, '#stabilizer', 0);
  await chooseTool(page, 'selerase');
  await chooseSize(page, 20);
  await chooseTool(page, 'selpen');
  await chooseSize(page, 20);
  await page.mouse.click(at.x + 40, at.y + 40);
  await page.mouse.click(at.x + 110, at.y + 70);
  let bytes = await selBytes(page);
  const inDisc = (cx, cy, x, y) => Math.hypot(x + 0.5 - cx, y + 0.5 - cy);
  let wrong = 0;
  for (let y = 0; y < 120; y++) for (let x = 0; x < 160; x++) {
    const d = Math.min(inDisc(40, 40, x, y), inDisc(110, 70, x, y));
    if (d < 9 && !bytes[y * 160 + x]) wrong++;
    if (d > 11 && bytes[y * 160 + x]) wrong++;
  }
  assert.equal(wrong, 0, 'selected pixels are the two discs');
  const n = countSet(bytes);
  assert.ok(Math.abs(n - 2 * Math.PI * 100) < 60, `two discs of radius 10 (${n} pixels)`);

  await chooseTool(page, 'selerase');
  await page.mouse.click(at.x + 40, at.y + 40);
  bytes = await selBytes(page);
  assert.ok(Math.abs(countSet(bytes) - n / 2) < 30, 'one disc is left');
  assert.equal(bytes[40 * 160 + 40], 0);
  assert.equal(bytes[70 * 160 + 110], 1);
});

s.test('moving a mask selection by (5, -3) shifts its edge and the clip; Escape before release restores both', async (page) => {
  const at = await studio(page, 120, 100);
  await fillRect(page, at, '#00ff00');
  await chooseTool(page, 'select');
  await drag(page, at, [20, 20], [50, 50]);
  await drag(page, at, [40, 40], [70, 60], { modifiers: ['Shift'] });
  const before = await page.evaluate(() => { const s = __ombrel.state.state.sel; return { box: [s.x, s.y, s.w, s.h], edge: !!s.edge }; });
  assert.deepEqual(before, { box: [20, 20, 50, 40], edge: true });

  await chooseTool(page, 'move');
  // Escape (cancel) before release puts pixels and selection back.
  await page.mouse.move(at.x + 30, at.y + 30);
  await page.mouse.down();
  await page.mouse.move(at.x + 35, at.y + 27, { steps: 3 });
  const mid = await page.evaluate(() => { const s = __ombrel.state.state.sel; return [s.x, s.y, s.edgeDx, s.edgeDy]; });
  assert.deepEqual(mid, [25, 17, 5, -3]);
  await page.keyboard.press('Escape');
  await page.mouse.up();
  const back = await page.evaluate(() => { const s = __ombrel.state.state.sel; return [s.x, s.y, s.edgeDx ?? 0, s.edgeDy ?? 0]; });
  assert.deepEqual(back, [20, 20, 0, 0]);
  let px = await layerPixels(page);
  assert.equal(px.data.filter((v, i) => i % 4 === 1 && v !== 255).length, 0, 'the layer is whole again');

  // A real move by (5, -3).
  await drag(page, at, [30, 30], [35, 27]);
  const moved = await page.evaluate(() => { const s = __ombrel.state.state.sel; return [s.x, s.y, s.w, s.h, s.edgeDx, s.edgeDy, !!s.edge]; });
  assert.deepEqual(moved, [25, 17, 50, 40, 5, -3, true]);
  // Painting is clipped to the moved area: a fill of the whole layer in red changes only inside.
  await chooseColour(page, '#ff0000');
  await chooseTool(page, 'fillsel');
  await page.mouse.click(at.x + 100, at.y + 90);
  px = await layerPixels(page);
  const red = (x, y) => px.data[(y * px.width + x) * 4] === 255 && px.data[(y * px.width + x) * 4 + 1] === 0;
  assert.ok(red(25, 17) && red(54, 46), 'the moved first rectangle is filled');
  assert.ok(!red(24, 17) && !red(25, 16), 'just outside the moved rectangle is not');
  assert.ok(red(74, 56) && !red(75, 56), 'the moved second rectangle ends at 75');
  assert.ok(!red(20, 47), 'the old place of the selection is not filled');
});

s.test('the magic wand: Alt without a selection does nothing, Shift adds, Alt removes', async (page) => {
  const at = await studio(page, 100, 80);
  await fillRect(page, at, '#0000ff', [0, 0, 30, 80]);
  await fillRect(page, at, '#ff0000', [60, 0, 40, 80]);
  await chooseTool(page, 'wand');
  await page.keyboard.down('Alt');
  await page.mouse.click(at.x + 10, at.y + 10);
  await page.keyboard.up('Alt');
  assert.equal(await readState(page, (o) => o.state.state.sel), null, 'Alt with no selection does nothing');

  await page.mouse.click(at.x + 10, at.y + 10);
  assert.equal(countSet(await selBytes(page)), 30 * 80);
  await page.keyboard.down('Shift');
  await page.mouse.click(at.x + 80, at.y + 10);
  await page.keyboard.up('Shift');
  assert.equal(countSet(await selBytes(page)), 70 * 80, 'Shift adds the red area');
  await page.keyboard.down('Alt');
  await page.mouse.click(at.x + 15, at.y + 40);
  await page.keyboard.up('Alt');
  const bytes = await selBytes(page);
  assert.equal(countSet(bytes), 40 * 80, 'Alt removes the blue area');
  assert.equal(bytes[10 * 100 + 70], 1);
  // A click outside the canvas changes nothing.
  await page.mouse.click(at.x + 300, at.y + 10);
  assert.equal(countSet(await selBytes(page)), 40 * 80);
});

// Runs Select ▸ Grow… or Shrink… by n pixels (typed into the form's number field).
async function growBy(page, label, n) {
  await menuPath(page, 'Select', label);
  await page.waitForFunction(() => document.getElementById('formDialog').open);
  await setField(page, '#f_by_n', n);
  await page.click('#fdOk');
  await page.waitForFunction(() => !document.getElementById('formDialog').open);
}

s.test('grow, shrink, select from the layer and clear inside', async (page) => {
  const at = await studio(page, 40, 30);
  // One pixel selected: a 1 px dot, then the selection of what is drawn.
  await chooseTool(page, 'dot');
  await chooseSize(page, 1);
  await page.mouse.click(at.x + 10.5, at.y + 10.5);
  await menuPath(page, 'Select', "Select what's drawn on this layer");
  assert.deepEqual(await readState(page, (o) => { const s = o.state.state.sel; return [s.x, s.y, s.w, s.h]; }), [10, 10, 1, 1]);
  const counts = [];
  for (const [label, n] of [['Grow…', 2], ['Shrink…', 1], ['Shrink…', 1], ['Shrink…', 1]]) {
    await growBy(page, label, n);
    counts.push(countSet(await selBytes(page)));
  }
  assert.deepEqual(counts, [13, 5, 1, 0], 'a pixel grown by 2 is a 13-pixel diamond, then shrunk by 1 three times');
  assert.equal(await readState(page, (o) => o.state.state.sel), null, 'shrinking to nothing leaves no selection');
  // Without a selection the menu entries are disabled; the call itself still answers with the message.
  await page.evaluate(() => window.__ombrel.selection.growSel(2));
  assert.equal(await page.textContent('#toast'), 'Make a selection first');

  await page.keyboard.press('Backspace'); // clears the layer without a selection
  assert.equal(alphaAt(await layerPixels(page), 10, 10), 0);

  // Tool opacity 49 % fills with alpha 125, below the 128 that counts as drawn.
  await chooseTool(page, 'fillsel');
  await setField(page, '#opacitySlider', 49);
  await fillRect(page, at, '#000000');
  await menuPath(page, 'Select', "Select what's drawn on this layer");
  assert.equal(await readState(page, (o) => o.state.state.sel), null, 'alpha below 128 selects nothing');
  await setField(page, '#opacitySlider', 100);
  await page.keyboard.press('Backspace'); // clears the layer without a selection
  await fillRect(page, at, '#000000', [5, 6, 20, 10]);
  await menuPath(page, 'Select', "Select what's drawn on this layer");
  assert.deepEqual(await readState(page, (o) => { const s = o.state.state.sel; return [s.x, s.y, s.w, s.h, !!s.edge]; }),
    [5, 6, 20, 10, true]);
  await chooseTool(page, 'select');
  await drag(page, at, [0, 0], [10, 30]);
  const entries = await readState(page, (o) => o.state.hist.undo.length);
  await page.keyboard.press('Backspace');
  await page.waitForFunction((n) => window.__ombrel.state.hist.undo.length !== n, entries);
  const px = await layerPixels(page);
  assert.deepEqual([alphaAt(px, 7, 10), alphaAt(px, 12, 10)], [0, 255], 'cleared inside only');
  assert.equal(await readState(page, (o) => o.state.hist.undo.length), entries + 1, 'clearing inside is one history entry');
});
