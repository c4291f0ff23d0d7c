// During a stroke the layers below the painted group are composited once and
// reused each frame, and the painted layer is redrawn only where the stroke
// changed: the picture on screen must equal the full composite.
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

// The view canvas and the flattened picture (which bypasses the cache) as byte lists.
function viewAndFull(page) {
  return page.evaluate(() => {
    const v = document.getElementById('view');
    const a = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    const w = __ombrel.state.work;
    const cached = !!(w.below && w.below.sig && w.below.sig.preview === __ombrel.state.state.livePreview);
    const partial = w.scratchAFor === __ombrel.state.state.livePreview;
    w.scratchAFor = null; // the reference redraws the painted layer in full
    const f = __ombrel.render.flatten();
    const b = f.getContext('2d').getImageData(0, 0, f.width, f.height).data;
    let diff = 0;
    for (let i = 0; i < a.length; i++) diff = Math.max(diff, Math.abs(a[i] - b[i]));
    return { diff, cached, partial };
  });
}

s.test('frames during a stroke reuse the layers below and show the same pixels as the full composite', async (page) => {
  const at = await studio(page, 240, 160);
  await layeredDoc(page, at);
  for (const [active, below] of [[3, 0.3], [4, 0.5]]) {
    await chooseLayer(page, active);
    await chooseTool(page, 'brush');
    await chooseSize(page, 16);
    await setField(page, '#opacitySlider', 60);
    await page.mouse.move(at.x + 20, at.y + 20);
    await page.mouse.down();
    await page.mouse.move(at.x + 200, at.y + 120, { steps: 8 });
    await nextFrames(page, 2);
    let r = await viewAndFull(page);
    assert.equal(r.cached, true, `the layers below layer ${active} are cached`);
    assert.equal(r.partial, true, 'frames redraw only the changed part of the painted layer');
    assert.equal(r.diff, 0, `same pixels with layer ${active} painted`);
    // A change below during the stroke is picked up at the next frame. The
    // pointer is held by the press, so no control can make it: the handle does.
    await page.evaluate((below) => {
      __ombrel.state.state.doc.layers[1].opacity = below;
      __ombrel.render.requestRender();
    }, below);
    await page.mouse.move(at.x + 210, at.y + 130, { steps: 2 });
    await nextFrames(page, 2);
    r = await viewAndFull(page);
    assert.equal(r.diff, 0, 'a change below shows at once');
    await page.mouse.up();
    await nextFrames(page, 2);
    r = await viewAndFull(page);
    assert.equal(r.diff, 0, 'after the commit');
  }
});
