// The view in the browser: wheel zoom about the pointer and its limits, Alt
// rotation, actual pixels, fit, the mirrored mapping, drag panning and the
// navigator (click centres, outline drawn after the refresh delay).
import assert from 'node:assert/strict';
import { e2eSuite } from './helpers.js';
import { newDoc, nextFrames, menuPath, readState } from './harness.js';

const s = e2eSuite();

// A new white document of w x h, in a viewport of exactly vw x vh CSS
// pixels when given (it then may overlap the panels: no clicks there).
async function setup(page, w, h, vw = 0, vh = 0) {
  // The artist cannot size the viewport to the pixel, so its box is set on the element itself.
  if (vw) {
    await page.evaluate(([vw, vh]) => {
      const vp = document.getElementById('viewport');
      vp.style.flex = 'none';
      vp.style.width = `${vw}px`;
      vp.style.height = `${vh}px`;
    }, [vw, vh]);
  }
  await newDoc(page, { name: 'View', width: w, height: h });
  await nextFrames(page, 2);
}

// The view's scale, offset, turn and mirroring.
function view(page) {
  return readState(page, (o) => ({ ...o.state.view }));
}

// The viewport's top-left corner in window coordinates.
function vpOrigin(page) {
  return page.evaluate(() => {
    const r = document.getElementById('viewport').getBoundingClientRect();
    return { x: r.left, y: r.top };
  });
}

// The document point under a viewport screen point, the view and the labels.
function probe(page, sx, sy) {
  return page.evaluate(([sx, sy]) => {
    const { viewOps: V, state: S } = window.__ombrel;
    return {
      doc: V.screenToDoc(sx, sy), view: { ...S.view },
      zoom: document.getElementById('stZoom').textContent,
      rot: document.getElementById('resetRotBtn').textContent,
      rendering: document.getElementById('view').style.imageRendering,
    };
  }, [sx, sy]);
}

const near = (a, b, eps, what) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} vs ${b}`);

s.test('wheel zoom keeps the point under the pointer and stops at 2 % and 6400 %', async (page) => {
  await setup(page, 400, 300);
  const o = await vpOrigin(page);
  const [cx, cy] = [Math.round(o.x + 300), Math.round(o.y + 200)]; // whole window pixels, as events carry
  const [sx, sy] = [cx - o.x, cy - o.y];
  const before = await probe(page, sx, sy);
  await page.mouse.move(cx, cy);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction((s) => window.__ombrel.state.view.scale !== s, before.view.scale);
  const after = await probe(page, sx, sy);
  near(after.view.scale / before.view.scale, Math.exp(0.15), 1e-6, 'zoom factor');
  near(after.doc.x, before.doc.x, 1e-6, 'x under the pointer');
  near(after.doc.y, before.doc.y, 1e-6, 'y under the pointer');
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, -2000);
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 64);
  assert.equal((await probe(page, 0, 0)).zoom, '6400%');
  assert.equal((await probe(page, 0, 0)).rendering, 'pixelated');
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, 2000);
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 0.02);
  const low = await probe(page, sx, sy);
  assert.equal(low.zoom, '2%');
  assert.equal(low.rendering, 'auto');
  near(low.doc.x, before.doc.x, 1e-6, 'x still under the pointer');
});

s.test('Alt and the wheel turn the view about the pointer in 5° steps; Shift pans', async (page) => {
  await setup(page, 400, 300);
  const o = await vpOrigin(page);
  const [cx, cy] = [Math.round(o.x + 250), Math.round(o.y + 150)];
  const [sx, sy] = [cx - o.x, cy - o.y];
  const before = await probe(page, sx, sy);
  await page.mouse.move(cx, cy);
  await page.keyboard.down('Alt');
  await page.mouse.wheel(0, 100);
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => window.__ombrel.state.view.rot !== 0);
  const turned = await probe(page, sx, sy);
  assert.equal(turned.view.rot, 5);
  assert.equal(turned.rot, '5°');
  near(turned.doc.x, before.doc.x, 1e-6, 'x under the pointer');
  near(turned.doc.y, before.doc.y, 1e-6, 'y under the pointer');
  await page.keyboard.down('Shift');
  await page.mouse.wheel(0, 40);
  await page.keyboard.up('Shift');
  await page.waitForFunction((tx) => window.__ombrel.state.view.tx !== tx, turned.view.tx);
  const panned = await probe(page, 0, 0);
  near(panned.view.tx, turned.view.tx - 40, 1e-9, 'panned left by the delta');
  assert.equal(panned.view.scale, turned.view.scale);
});

s.test('rotation label, actual pixels about the centre, and fit of 64 x 64 in 1000 x 700 at 400 %', async (page) => {
  await setup(page, 64, 64, 1000, 700);
  let p = await probe(page, 500, 350);
  assert.equal(p.zoom, '400%');
  near(p.doc.x, 32, 1e-9, 'centred x');
  near(p.doc.y, 32, 1e-9, 'centred y');
  // off centre: a wheel zoom near the viewport's corner, turned left and mirrored from the View menu
  const o = await vpOrigin(page);
  await page.mouse.move(o.x + 100, o.y + 100);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.__ombrel.state.view.scale !== 4);
  await menuPath(page, 'View', 'Rotate view left');
  await menuPath(page, 'View', 'Mirror the view');
  await page.waitForFunction(() => window.__ombrel.state.view.flip);
  const moved = await probe(page, 500, 350);
  assert.equal(moved.rot, '345°');
  await page.keyboard.press('Control+1');
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 1);
  p = await probe(page, 500, 350);
  assert.equal(p.zoom, '100%');
  near(p.doc.x, moved.doc.x, 1e-6, 'actual pixels keeps the centre x');
  near(p.doc.y, moved.doc.y, 1e-6, 'actual pixels keeps the centre y');
  await page.keyboard.press('Control+0');
  await page.waitForFunction(() => window.__ombrel.state.view.scale === 4);
  p = await probe(page, 500, 350);
  assert.deepEqual([p.zoom, p.view.rot, p.view.flip, p.rot], ['400%', 0, false, '0°']);
  const transform = await page.evaluate(() => document.getElementById('stage').style.transform);
  assert.match(transform, /^matrix\(4, 0, 0, 4, 372, 222\)$/);
});

s.test('with the view mirrored, the left edge of the picture on screen is the document\'s right edge', async (page) => {
  await setup(page, 400, 300);
  await page.click('#navigatorPanel button[title="Mirror the view"]');
  await page.waitForFunction(() => window.__ombrel.state.view.flip);
  const edge = await page.evaluate(() => {
    const { viewOps: V, state: S } = window.__ombrel;
    const r = document.getElementById('view').getBoundingClientRect();
    const p = V.vpPoint(r.left + 0.5, r.top + r.height / 2);
    return { doc: V.screenToDoc(p.x, p.y), scale: S.view.scale };
  });
  near(edge.doc.x, 400, 1 / edge.scale, 'mirrored x');
  near(edge.doc.y, 150, 1, 'y');
});

s.test('drag panning follows the pointer and shows the grabbing cursor until release', async (page) => {
  await setup(page, 400, 300);
  // a middle-button drag over the picture
  const o = await vpOrigin(page);
  const cursor = () => page.evaluate(() => document.getElementById('viewport').style.cursor);
  const v0 = await view(page);
  await page.mouse.move(o.x + 100, o.y + 100);
  const toolCursor = await cursor();
  await page.mouse.down({ button: 'middle' });
  await page.mouse.move(o.x + 130, o.y + 90);
  await page.mouse.move(o.x + 160, o.y + 120);
  const during = await cursor();
  const v1 = await view(page);
  await page.mouse.up({ button: 'middle' });
  assert.deepEqual([v1.tx, v1.ty], [v0.tx + 60, v0.ty + 20]);
  assert.equal(during, 'grabbing');
  assert.notEqual(toolCursor, 'grabbing');
  assert.equal(await cursor(), toolCursor, 'the release gives the tool its cursor back');
});

s.test('clicking the navigator at the picture\'s centre centres the document; the outline follows', async (page) => {
  await setup(page, 400, 300);
  // zoomed in about a point near the viewport's corner, so the picture's centre is off the viewport's
  const o = await vpOrigin(page);
  const fit = (await view(page)).scale;
  await page.mouse.move(o.x + 50, o.y + 50);
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, -100);
  await page.waitForFunction((s) => window.__ombrel.state.view.scale > s * 3, fit);
  const nav = await page.evaluate(() => {
    const c = document.getElementById('navCanvas');
    c.scrollIntoView();
    const r = c.getBoundingClientRect();
    const { s, ox, oy } = window.__ombrel.navigator.navFit(400, 300);
    return { x: r.left + ((ox + 200 * s) * r.width) / c.width, y: r.top + ((oy + 150 * s) * r.height) / c.height };
  });
  await page.mouse.click(nav.x, nav.y);
  const centre = await page.evaluate(() => {
    const V = window.__ombrel.viewOps;
    const c = V.vpCenter();
    return V.screenToDoc(c.x, c.y);
  });
  near(centre.x, 200, 1, 'centre x');
  near(centre.y, 150, 1, 'centre y');
  // the outline: the viewport's corners mapped to navigator pixels, in #e0300f
  await page.waitForFunction(() => !window.__ombrel.state.state.navTimer);
  const outline = await page.evaluate(() => {
    const { viewOps: V, navigator: N } = window.__ombrel;
    const c = document.getElementById('navCanvas');
    const { s, ox, oy } = N.navFit(400, 300);
    const vp = document.getElementById('viewport');
    const p = V.screenToDoc(0, Math.round(vp.clientHeight / 2)); // middle of the viewport's left side
    const d = c.getContext('2d').getImageData(Math.round(ox + p.x * s), Math.round(oy + p.y * s), 1, 1).data;
    return Array.from(d);
  });
  assert.deepEqual(outline, [0xe0, 0x30, 0x0f, 255]);
});

s.test('the navigator buttons zoom, fit, turn and mirror the view', async (page) => {
  await setup(page, 400, 300);
  const btn = (title) => page.click(`#navigatorPanel button[title="${title}"]`);
  const seen = [];
  await btn('Zoom in (Ctrl +)'); seen.push((await view(page)).scale);
  await btn('Zoom out (Ctrl -)'); seen.push((await view(page)).scale);
  await btn('Rotate view left'); seen.push((await view(page)).rot, await page.textContent('#resetRotBtn'));
  await btn('Rotate view right'); await btn('Rotate view right'); seen.push((await view(page)).rot);
  await btn('Reset rotation'); seen.push((await view(page)).rot);
  await btn('Mirror the view'); seen.push((await view(page)).flip);
  await btn('Fit (Ctrl+0)'); seen.push((await view(page)).flip);
  const out = {
    seen,
    fit: await page.evaluate(() => {
      const vp = document.getElementById('viewport');
      return Math.min((vp.clientWidth - 40) / 400, (vp.clientHeight - 40) / 300, 4);
    }),
  };
  const [zin, zout, rl, label, rr, reset, mirrored, afterFit] = out.seen;
  near(zin, out.fit * 1.25, 1e-9, 'zoom in');
  near(zout, out.fit, 1e-9, 'zoom out');
  assert.deepEqual([rl, label, rr, reset, mirrored, afterFit], [-15, '345°', 15, 0, true, false]);
});
