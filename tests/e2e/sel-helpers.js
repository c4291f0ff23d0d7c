// Shared steps of the selection and tool browser tests: a new document shown at 100 % with
// its top-left at the viewport's corner, mouse drags in document pixels, layer and mask pixels.

// Waits for n display frames (renders and the studio's settling fit happen on frames).
export function nextFrames(page, n = 2) {
  return page.evaluate((n) => new Promise((resolve) => {
    const step = (k) => (k ? requestAnimationFrame(() => step(k - 1)) : resolve());
    step(n);
  }), n);
}

// Makes a new w x h document (transparent unless bg is given) and shows it at scale 1 with
// document (0, 0) at the viewport's top-left. Returns the client position of document (0, 0).
export async function studio(page, w, h, bg = 'transparent') {
  await page.evaluate(({ w, h, bg }) => __ombrel.project.newDoc('Test', w, h, bg), { w, h, bg });
  await nextFrames(page, 3);
  return page.evaluate(() => {
    const v = __ombrel.state.view;
    Object.assign(v, { scale: 1, rot: 0, flip: false, tx: 0, ty: 0 });
    __ombrel.viewOps.applyView();
    const r = document.getElementById('viewport').getBoundingClientRect();
    return { x: r.left, y: r.top };
  });
}

// Chooses a tool (the tool column is not needed for these tests).
export function setTool(page, id) {
  return page.evaluate((id) => { __ombrel.state.state.tool = id; }, id);
}

// A mouse drag from document point a to b, with modifier keys held throughout.
export async function drag(page, at, a, b, { modifiers = [], steps = 6 } = {}) {
  for (const k of modifiers) await page.keyboard.down(k);
  await page.mouse.move(at.x + a[0], at.y + a[1]);
  await page.mouse.down();
  await page.mouse.move(at.x + b[0], at.y + b[1], { steps });
  await page.mouse.up();
  for (const k of modifiers) await page.keyboard.up(k);
}

// The RGBA pixels of the active layer (or the layer at index i).
export function layerPixels(page, i = null) {
  return page.evaluate((i) => {
    const o = __ombrel.documentOps;
    const layer = i === null ? o.active() : __ombrel.state.state.doc.layers[i];
    const c = o.cv(layer);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: d.width, height: d.height, data: Array.from(d.data) };
  }, i);
}

// The selection's mask bytes and their count come from the shared harness.
export { selBytes, countSet } from './harness.js';
