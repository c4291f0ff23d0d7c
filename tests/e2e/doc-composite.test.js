// Compositing in the browser: clipping groups, hidden bases, onion skin,
// show-only-active, live preview, the layer write rule and render coalescing.
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { menuPath, setField, readState } from './harness.js';

const s = e2eSuite();

// Builds a transparent document of 80 x 20 from layer descriptions, each
// {props, fill: [[x, y, w, h, colour], ...]}, bottom first; `active` index.
// Made through the handle: up to eight exact layers per test would take
// hundreds of steps through the controls, and the compositing is the subject.
function build(page, layers, active = 0) {
  return page.evaluate(([layers, active]) => {
    const { project: P, documentOps: D, state: S } = window.__ombrel;
    const doc = P.newDoc('Composite', 80, 20, 'transparent');
    doc.layers = [];
    layers.forEach((entry, i) => {
      const l = D.makeLayer(`L${i}`, entry.props || {});
      const ctx = D.cv(l).getContext('2d');
      for (const [x, y, w, h, colour] of entry.fill || []) { ctx.fillStyle = colour; ctx.fillRect(x, y, w, h); }
      doc.layers.push(l);
    });
    doc.active = active;
    S.anim.onion = false;
    S.prefs.onlyActive = false;
  }, [layers, active]);
}

// [r, g, b, a] at points of the flattened picture and, after a render, of the view canvas.
function sample(page, points) {
  return page.evaluate((points) => {
    const { render: R, state: S } = window.__ombrel;
    const flat = R.flatten().getContext('2d');
    R.render();
    const view = S.work.view.getContext('2d');
    const at = (ctx, [x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data);
    return { flat: points.map((p) => at(flat, p)), view: points.map((p) => at(view, p)) };
  }, points);
}

// True when two colours differ by at most 2 in every channel.
function close(a, b) {
  return a.every((v, i) => Math.abs(v - b[i]) <= 2);
}

function assertColours(got, want, what) {
  got.forEach((c, i) => assert.ok(close(c, want[i]), `${what} ${i}: got ${c}, want ${want[i]}`));
}

s.test('a clipping layer shows only over its base, blended onto everything below, with its own opacity and blend', async (page) => {
  await build(page, [
    { fill: [[0, 0, 80, 20, '#ffffff']] },
    { props: { opacity: 0.5, blend: 'source-over' }, fill: [[0, 0, 40, 20, '#ff0000']] },
    { props: { clip: true, opacity: 0.5, blend: 'multiply' }, fill: [[0, 0, 80, 20, '#00ff00']] },
  ], 2);
  const { flat, view } = await sample(page, [[10, 10], [60, 10]]);
  // left: white + red at 50 % = (255,128,128); multiply by green at 50 % over that, masked by the base's
  // stored alpha (1, not its opacity): (128,128,64). Right: no base pixels, so the clip shows nothing.
  assertColours(flat, [[128, 128, 64, 255], [255, 255, 255, 255]], 'flatten');
  assertColours(view, [[128, 128, 64, 255], [255, 255, 255, 255]], 'view');
});

s.test('hiding a base hides its group; hiding a clipping layer hides only that layer', async (page) => {
  const layers = [
    { fill: [[0, 0, 80, 20, '#0000ff']] },
    { fill: [[0, 0, 40, 20, '#ff0000']] },
    { props: { clip: true }, fill: [[0, 0, 20, 20, '#00ff00']] },
    { props: { clip: true }, fill: [[20, 0, 20, 20, '#ffff00']] },
  ];
  await build(page, layers.map((l, i) => (i === 1 ? { ...l, props: { visible: false } } : l)));
  let got = await sample(page, [[10, 10], [30, 10], [60, 10]]);
  assertColours(got.flat, [[0, 0, 255, 255], [0, 0, 255, 255], [0, 0, 255, 255]], 'hidden base');
  await build(page, layers.map((l, i) => (i === 2 ? { ...l, props: { clip: true, visible: false } } : l)));
  got = await sample(page, [[10, 10], [30, 10], [60, 10]]);
  assertColours(got.flat, [[255, 0, 0, 255], [255, 255, 0, 255], [0, 0, 255, 255]], 'hidden clip');
});

s.test('a clipping layer moved to the bottom draws as an ordinary layer', async (page) => {
  await build(page, [{ props: { clip: true }, fill: [[0, 0, 40, 20, '#ff0000']] }, { props: { clip: false }, fill: [[30, 0, 20, 20, '#0000ff']] }]);
  const { flat } = await sample(page, [[10, 10], [35, 10], [45, 10]]);
  assertColours(flat, [[255, 0, 0, 255], [0, 0, 255, 255], [0, 0, 255, 255]], 'flatten');
});

s.test('onion skin fades neighbours by 0.3 and 0.15 on screen while flatten shows every layer fully', async (page) => {
  // eight layers, each an opaque black stripe of its own 10 px
  await build(page, Array.from({ length: 8 }, (_, i) => ({ fill: [[i * 10, 0, 10, 20, '#000000']] })), 5);
  await menuPath(page, 'Animation', 'Animation settings…');
  await setField(page, '#f_count_n', 2);
  await setField(page, '#f_bg', true);
  await page.click('#fdOk');
  await menuPath(page, 'Animation', 'Onion skin mode');
  assert.deepEqual(await readState(page, (o) => [o.state.anim.onion, o.state.anim.onionCount, o.state.anim.bg]), [true, 2, true]);
  const points = Array.from({ length: 8 }, (_, i) => [i * 10 + 5, 10]);
  const got = await sample(page, points);
  const alphas = got.view.map((c) => c[3]);
  const want = [255, 0, 0, 38, 77, 255, 77, 38];
  alphas.forEach((a, i) => assert.ok(Math.abs(a - want[i]) <= 1, `stripe ${i}: alpha ${a}, want ${want[i]}`));
  assert.deepEqual(got.flat.map((c) => c[3]), [255, 255, 255, 255, 255, 255, 255, 255]);
});

s.test('show only active with an active clipping layer shows its base and whole group', async (page) => {
  await build(page, [
    { fill: [[0, 0, 80, 20, '#0000ff']] },
    { fill: [[0, 0, 40, 20, '#ff0000']] },
    { props: { clip: true }, fill: [[0, 0, 20, 20, '#00ff00']] },
    { props: { clip: true }, fill: [[20, 0, 20, 20, '#ffff00']] },
    { fill: [[60, 0, 20, 20, '#ff00ff']] },
  ], 3);
  await setField(page, '#onlyActive', true);
  const got = await sample(page, [[10, 10], [30, 10], [50, 10], [70, 10]]);
  assertColours(got.view, [[0, 255, 0, 255], [255, 255, 0, 255], [0, 0, 0, 0], [0, 0, 0, 0]], 'view');
  assertColours(got.flat, [[0, 255, 0, 255], [255, 255, 0, 255], [0, 0, 255, 255], [255, 0, 255, 255]], 'flatten');
});

s.test('the live preview shows in every composite, and clipping keeps the base\'s stored shape', async (page) => {
  await build(page, [
    { fill: [[0, 0, 40, 20, '#ff0000']] },
    { props: { clip: true }, fill: [[0, 0, 80, 20, '#00ff00']] },
  ], 0);
  const got = await page.evaluate(() => {
    const { render: R, state: S, documentOps: D } = window.__ombrel;
    const base = S.state.doc.layers[0];
    S.state.livePreview = { id: base.id, draw: (ctx) => { ctx.fillStyle = '#0000ff'; ctx.fillRect(40, 0, 40, 20); } };
    const flat = R.flatten().getContext('2d');
    const at = (x) => Array.from(flat.getImageData(x, 10, 1, 1).data);
    const stored = D.cv(base).getContext('2d').getImageData(60, 10, 1, 1).data[3];
    S.state.livePreview = null;
    return { left: at(10), right: at(60), stored };
  });
  assert.deepEqual(got.left, [0, 255, 0, 255]); // clipped over the stored base
  assert.deepEqual(got.right, [0, 0, 255, 255]); // the preview, without the clip over it
  assert.equal(got.stored, 0); // the layer itself is untouched
});

s.test('the layer write rule: the eraser removes from an alpha-locked layer, colour only goes where pixels are', async (page) => {
  await build(page, [{ props: { alphaLock: true }, fill: [[0, 0, 40, 20, 'rgba(255,0,0,0.5)']] }]);
  const out = await page.evaluate(() => {
    const { history: H, render: R, documentOps: D } = window.__ombrel;
    const layer = D.active();
    const ctx = D.cv(layer).getContext('2d');
    const at = (x) => Array.from(ctx.getImageData(x, 10, 1, 1).data);
    H.pxOp(layer, (c) => { c.globalCompositeOperation = R.compositeOpFor(layer, false); c.fillStyle = '#0000ff'; c.fillRect(0, 0, 80, 20); });
    const painted = [at(10), at(60)];
    H.pxOp(layer, (c) => { c.globalCompositeOperation = R.compositeOpFor(layer, true); c.fillStyle = '#000000'; c.fillRect(0, 0, 20, 20); });
    return { painted, erased: at(10), kept: at(30) };
  });
  assert.ok(close(out.painted[0], [0, 0, 255, 128]), `painted ${out.painted[0]}`);
  assert.deepEqual(out.painted[1], [0, 0, 0, 0]);
  assert.deepEqual(out.erased, [0, 0, 0, 0]);
  assert.ok(close(out.kept, [0, 0, 255, 128]), `kept ${out.kept}`);
});

s.test('several render requests in one handler give exactly one composite', async (page) => {
  await build(page, [{ fill: [[0, 0, 10, 10, '#000000']] }]);
  const n = await page.evaluate(async () => {
    const { render: R, state: S } = window.__ombrel;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const before = S.state.renderCount;
    for (let i = 0; i < 5; i++) R.requestRender();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const one = S.state.renderCount - before;
    R.requestRender();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return [one, S.state.renderCount - before];
  });
  assert.deepEqual(n, [1, 2]);
});
