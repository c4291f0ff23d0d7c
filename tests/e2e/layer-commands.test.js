// The Layer menu's commands on stored stacks, driven as the artist does:
// a new layer from an elliptical selection (copy and cut), merging visible or
// all layers with the picture kept exactly, fill with colour, clear outside
// the selection, and the three centring entries. Each is one undo step.
import assert from 'node:assert/strict';
import { e2eSuite, makeHome } from './helpers.js';
import { writeProject, openCard } from './studio-input.js';
import {
  docState, readState, actualPixels, chooseTool, menuPath, drag, layerPixels, layerPixel, alphaAt, waitToast,
} from './harness.js';
import { contentBBox } from '../../public/js/paint/transform-geometry.js';
import { LOCKED_MSG } from '../../public/js/paint/tools/editable.js';

const W = 120, H = 80;
const RED = [200, 30, 30, 255];
const CLEAR = [0, 0, 0, 0];

// Pixel functions of the fixture layers: (x, y) -> [r, g, b, a].
const PX = {
  white: () => [255, 255, 255, 255],
  red: () => RED,
  left: (x) => (x < 40 ? [20, 160, 60, 255] : CLEAR), // hard-edged left third
  right: (x) => (x >= 30 ? [30, 60, 220, 255] : CLEAR), // overlaps the left third
  band: (x, y) => (y >= 20 && y < 50 ? [240, 200, 20, 160] : CLEAR), // half see-through
  dot: (x, y) => (x < 11 && y >= 10 && y < 20 ? RED : CLEAR), // an 11 px wide box at x 0
};
const L = (px, props = {}) => ({ px: PX[px], name: px, ...props });

const home = makeHome();
const project = (name, layers, active = layers.length - 1, size = [W, H]) =>
  writeProject(home.projects, name, { width: size[0], height: size[1], active, layers });
const s = e2eSuite({ host: { dirs: home } });

// Opens a stored project at 100 % and returns where document (0, 0) is on screen.
async function open(page, name) {
  await openCard(page, name);
  return actualPixels(page);
}

// Waits until the history holds n entries.
function undoCount(page, n) {
  return page.waitForFunction((n) => window.__ombrel.state.hist.undo.length === n, n);
}

// The flattened picture's bytes.
function picture(page) {
  return readState(page, (o) => {
    const c = o.render.flatten();
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  }).then((d) => Array.from(d));
}

// The first pixel where two byte lists differ, or null.
function firstDiff(a, b) {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return { pixel: Math.floor(i / 4), was: a[i], now: b[i] };
  return null;
}

const names = async (page) => (await docState(page)).layers.map((l) => l.name);

project('Ellipse', [L('red')]);
[
  { entry: 'New layer from selection (copy)', name: 'Copied layer', hole: false },
  { entry: 'New layer from selection (cut)', name: 'Cut layer', hole: true },
].forEach((c) => {
  s.test(`${c.entry}: an elliptical selection, then one undo`, async (page) => {
    const at = await open(page, 'Ellipse');
    await chooseTool(page, 'select');
    await page.click('[data-opt="selMode"] button[data-value="ellipse"]');
    await drag(page, at, [20, 20], [100, 60]);
    await page.waitForFunction(() => !!window.__ombrel.state.state.sel);
    const undo0 = (await docState(page)).undo;
    await menuPath(page, 'Layer', c.entry);
    await undoCount(page, undo0 + 1);
    const st = await docState(page);
    assert.deepEqual(st.layers.map((l) => l.name), ['red', c.name]);
    assert.equal(st.active, 1, 'the new layer is active');
    const src = await layerPixels(page, 0);
    const made = await layerPixels(page, 1);
    // the ellipse's centre and a corner of its box outside the ellipse
    assert.equal(alphaAt(made, 60, 40), 255, 'the new layer holds the inside');
    assert.equal(alphaAt(made, 22, 22), 0, 'but not the corners of the box');
    assert.equal(alphaAt(src, 60, 40), c.hole ? 0 : 255, 'the source inside the ellipse');
    assert.equal(alphaAt(src, 22, 22), 255, 'the source outside the ellipse');
    await page.keyboard.press('Control+z');
    await undoCount(page, undo0);
    assert.deepEqual(await names(page), ['red']);
    assert.deepEqual(await layerPixel(page, 0, 60, 40), RED, 'one undo restores the source');
  });
});

// Merges over stacks: the picture stays byte for byte; the names show what was kept.
const MERGES = [
  {
    name: 'merge visible with a hidden layer in the middle',
    layers: [L('white'), L('left', { visible: false }), L('right', { opacity: 0.6 })],
    entry: 'Merge visible layers', want: ['left', 'Merged (visible)'],
  },
  {
    name: 'merge visible with a faded clipping layer, applied',
    layers: [L('white'), L('left'), L('band', { clip: true, opacity: 0.5 }), L('right', { blend: 'multiply' })],
    entry: 'Merge visible layers', want: ['Merged (visible)'],
  },
  {
    name: 'merge visible leaves a clipping layer with its hidden base',
    layers: [L('white'), L('left', { visible: false }), L('band', { clip: true }), L('right', { opacity: 0.5 })],
    entry: 'Merge visible layers', want: ['left', 'band', 'Merged (visible)'],
  },
  {
    name: 'merge all drops a hidden layer',
    layers: [L('white'), L('left', { visible: false }), L('band', { blend: 'screen' })],
    entry: 'Merge all (flatten)', want: ['Merged'],
  },
];
MERGES.forEach((c, i) => project(`Merge ${i + 1}`, c.layers));
MERGES.forEach((c, i) => {
  s.test(`${c.name}: the picture stays, one undo brings the stack back`, async (page) => {
    page.on('dialog', (d) => {
      assert.equal(d.message(), 'Merge every layer into one?');
      d.accept();
    });
    await open(page, `Merge ${i + 1}`);
    const was = await picture(page);
    const before = await docState(page);
    await menuPath(page, 'Layer', c.entry);
    await undoCount(page, before.undo + 1);
    const st = await docState(page);
    assert.deepEqual(st.layers.map((l) => l.name), c.want);
    assert.equal(st.active, c.want.length - 1, 'the merged layer is on top and active');
    assert.equal(firstDiff(was, await picture(page)), null, 'the picture is unchanged');
    if (c.want.length > 1) assert.equal(st.layers[0].visible, false, 'hidden layers stay hidden');
    await page.keyboard.press('Control+z');
    await undoCount(page, before.undo);
    assert.deepEqual(await names(page), before.layers.map((l) => l.name));
  });
});

s.test('merge all asks first: declining leaves the stack', async (page) => {
  page.on('dialog', (d) => d.dismiss());
  await open(page, 'Merge 4');
  const before = await docState(page);
  await menuPath(page, 'Layer', 'Merge all (flatten)');
  await page.waitForFunction(() => !document.querySelector('.menu'));
  const st = await docState(page);
  assert.deepEqual(st.layers.map((l) => l.name), before.layers.map((l) => l.name));
  assert.equal(st.undo, before.undo);
});

project('Fill', [L('white'), L('left', { alphaLock: true }), L('right', { lock: true })], 1);
s.test('fill with colour on protected alpha paints only painted, selected pixels; clear outside keeps the selection', async (page) => {
  const at = await open(page, 'Fill');
  const main = (await docState(page)).color;
  const rgb = [1, 3, 5].map((k) => parseInt(main.slice(k, k + 2), 16));
  await chooseTool(page, 'select');
  await page.click('[data-opt="selMode"] button[data-value="rect"]');
  await drag(page, at, [10, 10], [60, 50]);
  await page.waitForFunction(() => !!window.__ombrel.state.state.sel);
  const undo0 = (await docState(page)).undo;
  await menuPath(page, 'Layer', 'Fill with colour');
  await undoCount(page, undo0 + 1);
  assert.deepEqual(await layerPixel(page, 1, 20, 20), [...rgb, 255], 'painted and selected');
  assert.deepEqual(await layerPixel(page, 1, 50, 20), CLEAR, 'selected but never painted');
  assert.deepEqual(await layerPixel(page, 1, 5, 5), [20, 160, 60, 255], 'painted outside the selection');

  await page.keyboard.press('Shift+Delete');
  await undoCount(page, undo0 + 2);
  assert.deepEqual(await layerPixel(page, 1, 5, 5), CLEAR, 'cleared outside');
  assert.deepEqual(await layerPixel(page, 1, 20, 20), [...rgb, 255], 'kept inside');

  // the locked layer above refuses with the usual message
  await page.click('#layerList .layer-row[data-i="2"]');
  await page.waitForFunction(() => window.__ombrel.state.state.doc.active === 2);
  await page.keyboard.press('Insert');
  await waitToast(page, LOCKED_MSG);
  assert.equal((await docState(page)).undo, undo0 + 2);
});

project('Centre', [L('dot')], 0, [100, 60]);
[
  { entry: 'Centre left-right', box: { x: 45, y: 10, w: 11, h: 10 } },
  { entry: 'Centre top-bottom', box: { x: 0, y: 25, w: 11, h: 10 } },
  { entry: 'Centre on the canvas', box: { x: 45, y: 25, w: 11, h: 10 } },
].forEach((c) => {
  s.test(`Alignment ▸ ${c.entry} moves an 11 px box at x 0 by whole pixels`, async (page) => {
    await open(page, 'Centre');
    const undo0 = (await docState(page)).undo;
    await menuPath(page, 'Layer', 'Alignment', c.entry);
    await undoCount(page, undo0 + 1);
    const px = await layerPixels(page, 0);
    assert.deepEqual(contentBBox(px.data, px.width, px.height), c.box);
    assert.deepEqual(await layerPixel(page, 0, c.box.x, c.box.y), RED, 'moved, not resampled');
  });
});

s.test('a free transform in progress is applied before centring, as its own undo step', async (page) => {
  await open(page, 'Centre');
  const undo0 = (await docState(page)).undo;
  await chooseTool(page, 'operation');
  await page.waitForFunction(() => !!window.__ombrel.state.state.tf);
  await menuPath(page, 'Layer', 'Alignment', 'Centre top-bottom');
  await undoCount(page, undo0 + 2);
  assert.equal(await readState(page, (o) => o.state.state.tf), null, 'the transform is applied');
  const px = await layerPixels(page, 0);
  assert.deepEqual(contentBBox(px.data, px.width, px.height), { x: 0, y: 25, w: 11, h: 10 });
});

s.test('without a selection its entries are disabled', async (page) => {
  await open(page, 'Centre');
  await page.click('#menubar [data-menu="Layer"]');
  const off = await page.$$eval('.menu[data-level="0"] .mi.disabled .ml', (rows) => rows.map((r) => r.textContent));
  for (const label of ['New layer from selection (copy)', 'New layer from selection (cut)', 'Clear outside the selection']) {
    assert.ok(off.includes(label), `${label} is disabled`);
  }
  assert.ok(!off.includes('Fill with colour') && !off.includes('Merge visible layers'), 'the others are not');
});
