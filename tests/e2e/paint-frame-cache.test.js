// During a stroke the layers below the painted group are composited once and
// reused each frame, and the painted layer is redrawn only where the stroke
// changed: the picture on screen must equal the full composite.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { nextFrames, studio, setTool } from './sel-helpers.js';

const s = e2eSuite();

// Fills a few layers with overlapping colours, blends and a clipping layer; the active layer is index `active`.
function layeredDoc(page, active) {
  return page.evaluate((active) => {
    const { state } = __ombrel.state;
    const o = __ombrel.documentOps;
    const doc = state.doc;
    const specs = [
      ['#d04020', 'source-over', 1, false],
      ['#20a0d0', 'multiply', 0.7, false],
      ['#f0e020', 'screen', 0.8, true],
      ['#40c060', 'source-over', 0.9, false],
      ['#8030c0', 'overlay', 1, false],
    ];
    doc.layers = [];
    specs.forEach(([colour, blend, opacity, clip], i) => {
      const l = o.makeLayer(`L${i}`, { blend, opacity, clip });
      const ctx = o.cv(l).getContext('2d');
      ctx.fillStyle = colour;
      ctx.beginPath();
      ctx.arc(40 + i * 30, 60 + (i % 2) * 30, 50, 0, Math.PI * 2);
      ctx.fill();
      doc.layers.push(l);
    });
    doc.active = active;
    __ombrel.render.requestRender();
  }, active);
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
  for (const active of [3, 4]) {
    await layeredDoc(page, active);
    await setTool(page, 'brush');
    await page.evaluate(() => Object.assign(__ombrel.state.paint.brush, { size: 16, opacity: 60 }));
    await page.mouse.move(at.x + 20, at.y + 20);
    await page.mouse.down();
    await page.mouse.move(at.x + 200, at.y + 120, { steps: 8 });
    await nextFrames(page, 2);
    let r = await viewAndFull(page);
    assert.equal(r.cached, true, `the layers below layer ${active} are cached`);
    assert.equal(r.partial, true, 'frames redraw only the changed part of the painted layer');
    assert.equal(r.diff, 0, `same pixels with layer ${active} painted`);
    // a change below during the stroke is picked up at the next frame
    await page.evaluate(() => {
      __ombrel.state.state.doc.layers[1].opacity = 0.3;
      __ombrel.render.requestRender();
    });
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
