// During a stroke each frame redraws only the part of the view the stroke
// changed, through every layer above and below the painted one: the picture
// on screen must equal the full composite, whatever the blend modes above
// and the clipping groups around the painted layer.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import {
  nextFrames, studio, chooseTool, chooseSize, chooseColour, addLayer, chooseLayer, setField, readState,
} from './harness.js';

const s = e2eSuite();

// Five overlapping discs, one per layer, with blends, opacities and a
// clipping layer, made with the brush and the Layer panel.
async function layeredDoc(page, at) {
  const specs = [
    ['#d04020', 'source-over', 100, false],
    ['#20a0d0', 'multiply', 70, false],
    ['#f0e020', 'screen', 80, true],
    ['#40c060', 'source-over', 90, false],
    ['#8030c0', 'overlay', 100, false],
  ];
  await chooseTool(page, 'brush');
  await chooseSize(page, 100);
  for (const [i, [colour, blend, opacity, clip]] of specs.entries()) {
    if (i > 0) await addLayer(page);
    await chooseColour(page, colour);
    await page.mouse.click(at.x + 40 + i * 30, at.y + 60 + (i % 2) * 30);
    if (opacity !== 100) await setField(page, '#layerOpacity', opacity);
    if (blend !== 'source-over') await setField(page, '#blendSelect', blend);
    if (clip) await setField(page, '#clipMask', true);
  }
  const layers = await readState(page, (o) => o.state.state.doc.layers.map((l) => [l.blend, l.opacity, !!l.clip]));
  assert.deepEqual(layers, specs.map(([, blend, opacity, clip]) => [blend, opacity / 100, clip]));
}

// The largest difference between the view canvas and a fresh full
// composite, which redraws the painted layer in full.
function viewAgainstFull(page) {
  return page.evaluate(() => {
    const v = document.getElementById('view');
    const a = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    __ombrel.state.work.scratchAFor = null;
    const f = __ombrel.render.flatten();
    const b = f.getContext('2d').getImageData(0, 0, f.width, f.height).data;
    let diff = 0;
    for (let i = 0; i < a.length; i++) diff = Math.max(diff, Math.abs(a[i] - b[i]));
    return diff;
  });
}

// Marks the view's top right pixel, far from the strokes, which only a
// whole frame draws again; `markKept` says whether it is still there and
// puts the pixel back.
function markCorner(page) {
  return page.evaluate(() => {
    const v = document.getElementById('view');
    const ctx = v.getContext('2d');
    globalThis.cornerBefore = ctx.getImageData(v.width - 1, 0, 1, 1);
    ctx.putImageData(new ImageData(new Uint8ClampedArray([1, 2, 3, 255]), 1, 1), v.width - 1, 0);
  });
}

function markKept(page) {
  return page.evaluate(() => {
    const v = document.getElementById('view');
    const ctx = v.getContext('2d');
    const d = ctx.getImageData(v.width - 1, 0, 1, 1).data;
    ctx.putImageData(globalThis.cornerBefore, v.width - 1, 0);
    return d[0] === 1 && d[1] === 2 && d[2] === 3 && d[3] === 255;
  });
}

s.test('frames during a stroke redraw only what it changed and show the same pixels as the full composite', async (page) => {
  const at = await studio(page, 240, 160);
  await layeredDoc(page, at);
  // the base under a clipping group with a screen layer, the clipped layer
  // itself, a normal layer under an overlay one, and the top layer
  for (const [active, below] of [[1, 0.4], [2, 0.6], [3, 0.3], [4, 0.5]]) {
    await chooseLayer(page, active);
    await chooseTool(page, 'brush');
    await chooseSize(page, 16);
    await setField(page, '#opacitySlider', 60);
    await page.mouse.move(at.x + 20, at.y + 20);
    await nextFrames(page, 2);
    assert.equal(await viewAgainstFull(page), 0, 'the view shows the full composite before the stroke');
    await markCorner(page);
    const depth = await readState(page, (o) => o.state.hist.undo.length);
    await page.mouse.down();
    await page.mouse.move(at.x + 200, at.y + 120, { steps: 8 });
    await nextFrames(page, 2);
    assert.equal(await markKept(page), true, `frames of a stroke on layer ${active} redraw only its part of the view`);
    assert.equal(await viewAgainstFull(page), 0, `same pixels with layer ${active} painted`);
    // A change below during the stroke is picked up at the next frame. The
    // pointer is held by the press, so no control can make it: the handle does.
    await page.evaluate((below) => {
      __ombrel.state.state.doc.layers[0].opacity = below;
      __ombrel.render.requestRender();
    }, below);
    await page.mouse.move(at.x + 210, at.y + 130, { steps: 2 });
    await nextFrames(page, 2);
    assert.equal(await viewAgainstFull(page), 0, 'a change below shows at once');
    await page.mouse.move(at.x + 60, at.y + 140, { steps: 4 });
    await page.mouse.up();
    await nextFrames(page, 2);
    assert.equal(await viewAgainstFull(page), 0, 'after the commit');
    assert.equal(await readState(page, (o) => o.state.hist.undo.length), depth + 1, 'the stroke is one history entry');
    // undo and redo of the stroke give back the same pixels as the composite
    await page.evaluate(() => __ombrel.history.undo());
    await nextFrames(page, 2);
    assert.equal(await viewAgainstFull(page), 0, 'after undo');
    await page.evaluate(() => __ombrel.history.redo());
    await nextFrames(page, 2);
    assert.equal(await viewAgainstFull(page), 0, 'after redo');
  }
});
